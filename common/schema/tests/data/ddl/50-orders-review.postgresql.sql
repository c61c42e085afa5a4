ALTER TABLE Sale_Order_Detail ADD COLUMN Product_StockSkipped smallint NOT NULL DEFAULT 0;

ALTER TABLE Saleback_Order_Detail ADD COLUMN Product_StockSkipped smallint NOT NULL DEFAULT 0;
