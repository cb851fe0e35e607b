-- A new account with a name, a score and a region: the base row with its system
-- columns and the post-default status, the extension row under the same id, and
-- the copies of the name in the account-contact intersection.
-- style 1
-- statement on W_ACCOUNT

 INSERT INTO ORV.W_ACCOUNT  (
      CONFLICT_ID,
      CREATED,
      CREATED_BY,
      ROW_ID,
      MODIFICATION_NUM,
      NAME,
      SCORE,
      STATUS,
      LAST_UPD,
      LAST_UPD_BY)
VALUES ( :1, :2, :3, :4, :5, :6, :7, :8, :9, :10)

-- bind :1 [0]
-- bind :2 [<now>]
-- bind :3 [TESTER]
-- bind :4 [7-A0]
-- bind :5 [0]
-- bind :6 [Fenwick Mills]
-- bind :7 [12]
-- bind :8 [Prospect]
-- bind :9 [<now>]
-- bind :10 [TESTER]
-- statement on W_ACCOUNT_X

 INSERT INTO ORV.W_ACCOUNT_X  (
      REGION,
      CONFLICT_ID,
      CREATED,
      CREATED_BY,
      PAR_ROW_ID,
      ROW_ID,
      MODIFICATION_NUM,
      LAST_UPD,
      LAST_UPD_BY)
VALUES ( :1, :2, :3, :4, :5, :6, :7, :8, :9)

-- bind :1 [North]
-- bind :2 [0]
-- bind :3 [<now>]
-- bind :4 [TESTER]
-- bind :5 [7-A0]
-- bind :6 [7-A0]
-- bind :7 [0]
-- bind :8 [<now>]
-- bind :9 [TESTER]
-- statement

UPDATE ORV.W_ACCOUNT_CON SET 
      ACCOUNT_NAME = :1
   WHERE
      ACCOUNT_ID = :2
-- bind :1 [Fenwick Mills]
-- bind :2 [7-A0]
