-- An account's name changed: the guarded update of its row, then the copies of
-- the name that the account-contact intersection keeps.
-- style 1
-- statement on W_ACCOUNT, must change a row

UPDATE ORV.W_ACCOUNT SET
      MODIFICATION_NUM = :1,
      NAME = :2,
      LAST_UPD = :3,
      LAST_UPD_BY = :4
   WHERE
      ROW_ID = :5 AND MODIFICATION_NUM = :6

-- bind :1 [7]
-- bind :2 [Fenwick & Daughters]
-- bind :3 [<now>]
-- bind :4 [TESTER]
-- bind :5 [1-X]
-- bind :6 [6]
-- statement

UPDATE ORV.W_ACCOUNT_CON SET 
      ACCOUNT_NAME = :1
   WHERE
      ACCOUNT_ID = :2
-- bind :1 [Fenwick & Daughters]
-- bind :2 [1-X]
