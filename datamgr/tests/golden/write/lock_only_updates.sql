-- Lock-only updates: a contact in the account's link (the account is the parent
-- whose name the intersection copies), an account in the contact's link (the
-- account is the record itself), and the statement for the row 1-Q read with
-- number 12.
-- style 1
-- statement on W_ACCOUNT, must change a row

UPDATE  ORV.W_ACCOUNT  SET MODIFICATION_NUM = MODIFICATION_NUM
   WHERE ROW_ID =:1 AND MODIFICATION_NUM = :2
-- bind :1 [1-X]
-- bind :2 [6]
-- statement on W_ACCOUNT, must change a row

UPDATE  ORV.W_ACCOUNT  SET MODIFICATION_NUM = MODIFICATION_NUM
   WHERE ROW_ID =:1 AND MODIFICATION_NUM = :2
-- bind :1 [1-X]
-- bind :2 [6]
-- statement on W_ACCOUNT, must change a row

UPDATE  ORV.W_ACCOUNT  SET MODIFICATION_NUM = MODIFICATION_NUM
   WHERE ROW_ID =:1 AND MODIFICATION_NUM = :2
-- bind :1 [1-Q]
-- bind :2 [12]
