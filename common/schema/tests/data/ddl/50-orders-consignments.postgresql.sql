ALTER TABLE Expressage ADD COLUMN User_ID varchar(36);

CREATE INDEX IX_Consignment_Expressage ON Consignment (Expressage_ID);
