ALTER TABLE Product_Redressal_Detail ADD COLUMN Product_StockSkipped smallint NOT NULL DEFAULT 0;

ALTER TABLE Stockback_Detail ADD COLUMN Product_StockSkipped smallint NOT NULL DEFAULT 0;
