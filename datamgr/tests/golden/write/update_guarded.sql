-- An account read with modification number 6: city changed, status set to its
-- own value, region of the existing extension row changed.
-- style 1
-- statement on W_ACCOUNT, must change a row

UPDATE ORV.W_ACCOUNT SET
      CITY = :1,
      MODIFICATION_NUM = :2,
      LAST_UPD = :3,
      LAST_UPD_BY = :4
   WHERE
      ROW_ID = :5 AND MODIFICATION_NUM = :6

-- bind :1 [Leeds]
-- bind :2 [7]
-- bind :3 [<now>]
-- bind :4 [TESTER]
-- bind :5 [1-X]
-- bind :6 [6]
-- statement on W_ACCOUNT_X, must change a row

UPDATE ORV.W_ACCOUNT_X SET
      REGION = :1,
      MODIFICATION_NUM = :2,
      LAST_UPD = :3,
      LAST_UPD_BY = :4
   WHERE
      ROW_ID = :5 AND MODIFICATION_NUM = :6

-- bind :1 [South]
-- bind :2 [3]
-- bind :3 [<now>]
-- bind :4 [TESTER]
-- bind :5 [1-X]
-- bind :6 [2]
