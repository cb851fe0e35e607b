-- EXISTS ([Contact Phone] LIKE "555*")
-- A condition on the phone numbers of an account's contacts: an IN sub-query inside another,
-- the outer one's tables aliased SQ1_, the inner one's SQ2_.
-- style 0
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.ROW_ID IN (
                        SELECT SQ2_T1.CONTACT_ID
                           FROM  ORV.O_PHONE SQ2_T1
                           WHERE
                              (SQ2_T1.PHONE_NUM LIKE :1))))
-- bind :1 [555%]
-- style 1
T1.ROW_ID IN (
            SELECT DISTINCT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.ROW_ID IN (
                        SELECT DISTINCT SQ2_T1.CONTACT_ID
                           FROM  ORV.O_PHONE SQ2_T1
                           WHERE
                              (SQ2_T1.PHONE_NUM LIKE :1))))
-- bind :1 [555%]
-- style 2
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.ROW_ID IN (
                        SELECT SQ2_T1.CONTACT_ID
                           FROM  ORV.O_PHONE SQ2_T1
                           WHERE
                              (SQ2_T1.PHONE_NUM LIKE '555%'))))
-- style 3
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.ROW_ID IN (
                        SELECT SQ2_T1.CONTACT_ID
                           FROM  ORV.O_PHONE SQ2_T1
                           WHERE
                              (SQ2_T1.PHONE_NUM LIKE :1))))
-- bind :1 [555%]
-- style 4
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.ROW_ID IN (
                        SELECT SQ2_T1.CONTACT_ID
                           FROM  ORV.O_PHONE SQ2_T1
                           WHERE
                              (SQ2_T1.PHONE_NUM LIKE :1))))
-- bind :1 [555%]
-- style 5
T1.ROW_ID IN (
            SELECT SQ1_T1.ACCOUNT_ID
               FROM  ORV.O_CONTACT SQ1_T1
               WHERE
                  (SQ1_T1.ROW_ID IN (
                        SELECT SQ2_T1.CONTACT_ID
                           FROM  ORV.O_PHONE SQ2_T1
                           WHERE
                              (SQ2_T1.PHONE_NUM LIKE '555%'))))
