CREATE UNIQUE INDEX UX_Customers_SerialNO ON Customers (Cust_SerialNO);
