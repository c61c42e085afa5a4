CREATE UNIQUE INDEX UX_Cust_User_List_Pair ON Cust_User_List (Cust_ID, User_ID);
