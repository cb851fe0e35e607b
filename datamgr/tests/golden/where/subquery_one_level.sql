-- EXISTS ([Contact Last Name] = "Smith")
-- A condition on the contacts of an account: the account's id IN the contacts' account ids.
-- style 0
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.LAST_NAME = :1))
-- bind :1 [Smith]
-- style 1
T1.ROW_ID IN (
            SELECT DISTINCT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.LAST_NAME = :1))
-- bind :1 [Smith]
-- style 2
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.LAST_NAME = :1))
-- bind :1 [Smith]
-- style 3
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.LAST_NAME = :1))
-- bind :1 [Smith]
-- style 4
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.LAST_NAME = :1))
-- bind :1 [Smith]
-- style 5
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.LAST_NAME = :1))
-- bind :1 [Smith]
