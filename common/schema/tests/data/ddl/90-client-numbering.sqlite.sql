CREATE INDEX IX_Customers_SerialNO_Case ON Customers (lower(Cust_SerialNO));

CREATE INDEX IX_Product_SerialNO_Case ON Product (lower(Product_SerialNO));

CREATE INDEX IX_Product_Redressal_SerialNO_Case ON Product_Redressal (lower(Product_Redressal_NO));

CREATE INDEX IX_Stock_SerialNO_Case ON Stock (lower(Stock_SerialNO));

CREATE INDEX IX_Stockback_SerialNO_Case ON Stockback (lower(Stockback_SerialNO));

CREATE INDEX IX_Quote_SerialNO_Case ON Quote (lower(Quote_SerialNO));

CREATE INDEX IX_Contract_SerialNO_Case ON Contract (lower(Contract_SerialNO));

CREATE INDEX IX_Sale_Order_SerialNO_Case ON Sale_Order (lower(Sale_Order_SerialNO));

CREATE INDEX IX_Saleback_Order_SerialNO_Case ON Saleback_Order (lower(Saleback_Order_SerialNO));

CREATE INDEX IX_Channel_SerialNO_Case ON Channel (lower(Channel_SerialNO));

CREATE INDEX IX_Provide_SerialNO_Case ON Provide (lower(Provide_SerialNO));
