CREATE UNIQUE INDEX UX_Channel_UserList_Pair ON Channel_UserList (Channel_ID, User_ID);

CREATE UNIQUE INDEX UX_Provide_UserList_Pair ON Provide_UserList (Provide_ID, User_ID);
