-- Accounts A2 and A5 merged into A1: their rows and extension rows deleted, duplicate
-- contacts and territory rows deleted, the others moved with the copied name refreshed.
-- style 1
-- statement
DELETE FROM ORV.D_ACCOUNT 
WHERE ROW_ID IN (:1, :2)

-- bind :1 [A2]
-- bind :2 [A5]
-- statement
DELETE FROM ORV.D_CONTACT 
WHERE ACCOUNT_ID IN (:1, :2)
  AND EXISTS (SELECT 'X' FROM ORV.D_CONTACT X
               WHERE (ACCOUNT_ID = :3
                   OR (ACCOUNT_ID IN (:4, :5) AND ACCOUNT_ID < ORV.D_CONTACT.ACCOUNT_ID))
                 AND (((LAST_NAME = ORV.D_CONTACT.LAST_NAME
                     OR (LAST_NAME IS NULL AND ORV.D_CONTACT.LAST_NAME IS NULL)))))

-- bind :1 [A2]
-- bind :2 [A5]
-- bind :3 [A1]
-- bind :4 [A2]
-- bind :5 [A5]
-- statement

UPDATE ORV.D_CONTACT SET ACCOUNT_ID = :1
WHERE ACCOUNT_ID IN (:2, :3)

-- bind :1 [A1]
-- bind :2 [A2]
-- bind :3 [A5]
-- statement
DELETE FROM ORV.D_ACCT_TERR 
WHERE ACCOUNT_ID IN (:1, :2)
  AND EXISTS (SELECT 'X' FROM ORV.D_ACCT_TERR X
               WHERE (ACCOUNT_ID = :3
                   OR (ACCOUNT_ID IN (:4, :5) AND ACCOUNT_ID < ORV.D_ACCT_TERR.ACCOUNT_ID))
                 AND (((TERR_ID = ORV.D_ACCT_TERR.TERR_ID
                     OR (TERR_ID IS NULL AND ORV.D_ACCT_TERR.TERR_ID IS NULL)))))

-- bind :1 [A2]
-- bind :2 [A5]
-- bind :3 [A1]
-- bind :4 [A2]
-- bind :5 [A5]
-- statement

UPDATE ORV.D_ACCT_TERR SET ACCOUNT_ID = :1
WHERE ACCOUNT_ID IN (:2, :3)

-- bind :1 [A1]
-- bind :2 [A2]
-- bind :3 [A5]
-- statement

UPDATE ORV.D_ACCT_TERR SET
   ACCOUNT_NAME = (SELECT NAME FROM ORV.D_ACCOUNT WHERE ROW_ID = :1)
WHERE ACCOUNT_ID = :2

-- bind :1 [A1]
-- bind :2 [A1]
-- statement

UPDATE ORV.D_ORDER SET ACCOUNT_ID = :1
WHERE ACCOUNT_ID IN (:2, :3)

-- bind :1 [A1]
-- bind :2 [A2]
-- bind :3 [A5]
-- statement

UPDATE ORV.D_NOTE SET ACCOUNT_ID = :1
WHERE ACCOUNT_ID IN (:2, :3)

-- bind :1 [A1]
-- bind :2 [A2]
-- bind :3 [A5]
-- statement
DELETE FROM ORV.D_ACCOUNT_X 
WHERE PAR_ROW_ID IN (:1, :2)

-- bind :1 [A2]
-- bind :2 [A5]
-- style 3
-- statement
DELETE FROM ORV.D_ACCOUNT 
WHERE ROW_ID IN (:1, :2)

-- bind :1 [A2]
-- bind :2 [A5]
-- statement
DELETE FROM ORV.D_CONTACT 
WHERE ACCOUNT_ID IN (:1, :2)
  AND EXISTS (SELECT 'X' FROM ORV.D_CONTACT X
               WHERE (ACCOUNT_ID = :3
                   OR (ACCOUNT_ID IN (:4, :5) AND ACCOUNT_ID < ORV.D_CONTACT.ACCOUNT_ID))
                 AND (((LAST_NAME = ORV.D_CONTACT.LAST_NAME
                     OR (LAST_NAME IS NULL AND ORV.D_CONTACT.LAST_NAME IS NULL)))))

-- bind :1 [A2]
-- bind :2 [A5]
-- bind :3 [A1]
-- bind :4 [A2]
-- bind :5 [A5]
-- statement

UPDATE ORV.D_CONTACT SET ACCOUNT_ID = :1
WHERE ACCOUNT_ID IN (:2, :3)

-- bind :1 [A1]
-- bind :2 [A2]
-- bind :3 [A5]
-- statement
DELETE FROM ORV.D_ACCT_TERR 
WHERE ACCOUNT_ID IN (:1, :2)
  AND EXISTS (SELECT 'X' FROM ORV.D_ACCT_TERR X
               WHERE (ACCOUNT_ID = :3
                   OR (ACCOUNT_ID IN (:4, :5) AND ACCOUNT_ID < ORV.D_ACCT_TERR.ACCOUNT_ID))
                 AND (((TERR_ID = ORV.D_ACCT_TERR.TERR_ID
                     OR (TERR_ID IS NULL AND ORV.D_ACCT_TERR.TERR_ID IS NULL)))))

-- bind :1 [A2]
-- bind :2 [A5]
-- bind :3 [A1]
-- bind :4 [A2]
-- bind :5 [A5]
-- statement

UPDATE ORV.D_ACCT_TERR SET ACCOUNT_ID = :1
WHERE ACCOUNT_ID IN (:2, :3)

-- bind :1 [A1]
-- bind :2 [A2]
-- bind :3 [A5]
-- statement

UPDATE ORV.D_ACCT_TERR SET
   (ACCOUNT_NAME) =
      (SELECT NAME FROM ORV.D_ACCOUNT  WHERE ROW_ID = :1)
WHERE ACCOUNT_ID = :2

-- bind :1 [A1]
-- bind :2 [A1]
-- statement

UPDATE ORV.D_ORDER SET ACCOUNT_ID = :1
WHERE ACCOUNT_ID IN (:2, :3)

-- bind :1 [A1]
-- bind :2 [A2]
-- bind :3 [A5]
-- statement

UPDATE ORV.D_NOTE SET ACCOUNT_ID = :1
WHERE ACCOUNT_ID IN (:2, :3)

-- bind :1 [A1]
-- bind :2 [A2]
-- bind :3 [A5]
-- statement
DELETE FROM ORV.D_ACCOUNT_X 
WHERE PAR_ROW_ID IN (:1, :2)

-- bind :1 [A2]
-- bind :2 [A5]
