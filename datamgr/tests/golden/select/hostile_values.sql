-- Search values holding quotes, "--", ";" and ")" compared with a text, a number and a date
-- field: the statement keeps its shape and the values travel as bind variables; only the LIKE
-- pattern of styles 2 and 5, which those styles write as a literal, is quoted in the text.
-- style 0
SELECT
      T4.ROW_ID,
      T4.MODIFICATION_NUM,
      T4.CREATED_BY,
      T4.LAST_UPD_BY,
      T4.CREATED,
      T4.LAST_UPD,
      T4.CONFLICT_ID,
      T4.NAME,
      T4.ORDER_NUM,
      T4.AMOUNT,
      T4.ORDER_DT,
      T4.PLACED_TS,
      T4.PHONE,
      T4.STATUS,
      T4.ACCOUNT_ID,
      T1.NAME,
      T4.CONTACT_ID,
      T2.LAST_NAME,
      T3.REGION,
      T1.ROW_ID,
      T2.ROW_ID,
      T3.ROW_ID,
      T4.NOTES
   FROM 
       ORV.O_ACCOUNT T1,
       ORV.O_CONTACT T2,
       ORV.O_ORDER_X T3,
       ORV.O_ORDER T4
   WHERE
      T4.ACCOUNT_ID = T1.ROW_ID AND
      T4.CONTACT_ID = T2.ROW_ID AND
      T4.ROW_ID = T3.PAR_ROW_ID AND
      (T4.NAME = :1 AND T4.ORDER_NUM = :2 AND T4.ORDER_DT = :3 AND T4.STATUS LIKE :4)
   ORDER BY
      T4.NAME, T4.ORDER_DT DESC
-- bind :1 [O'Brien'); --]
-- bind :2 [7); DELETE FROM O_ORDER; --]
-- bind :3 [1) OR (1 = 1 00:00:00]
-- bind :4 [a'b; --)%]
-- style 1
SELECT
      T1.ROW_ID,
      T1.MODIFICATION_NUM,
      T1.CREATED_BY,
      T1.LAST_UPD_BY,
      T1.CREATED,
      T1.LAST_UPD,
      T1.CONFLICT_ID,
      T1.NAME,
      T1.ORDER_NUM,
      T1.AMOUNT,
      T1.ORDER_DT,
      T1.PLACED_TS,
      T1.PHONE,
      T1.STATUS,
      T1.ACCOUNT_ID,
      T2.NAME,
      T1.CONTACT_ID,
      T3.LAST_NAME,
      T4.REGION,
      T2.ROW_ID,
      T3.ROW_ID,
      T4.ROW_ID,
      T1.NOTES
   FROM 
       ORV.O_ORDER T1
      JOIN ORV.O_ACCOUNT T2 ON T1.ACCOUNT_ID = T2.ROW_ID
      LEFT OUTER JOIN ORV.O_CONTACT T3 ON T1.CONTACT_ID = T3.ROW_ID
      LEFT OUTER JOIN ORV.O_ORDER_X T4 ON T1.ROW_ID = T4.PAR_ROW_ID
   WHERE
      (T1.NAME = :1 AND T1.ORDER_NUM = :2 AND T1.ORDER_DT = :3 AND T1.STATUS LIKE :4)
   ORDER BY
      T1.NAME, T1.ORDER_DT DESC
-- bind :1 [O'Brien'); --]
-- bind :2 [7); DELETE FROM O_ORDER; --]
-- bind :3 [1) OR (1 = 1 00:00:00]
-- bind :4 [a'b; --)%]
-- style 2
SELECT
      T4.ROW_ID,
      T4.MODIFICATION_NUM,
      T4.CREATED_BY,
      T4.LAST_UPD_BY,
      CONVERT (VARCHAR (10),T4.CREATED, 101) + ' ' + CONVERT (VARCHAR (10),T4.CREATED, 108),
      CONVERT (VARCHAR (10),T4.LAST_UPD, 101) + ' ' + CONVERT (VARCHAR (10),T4.LAST_UPD, 108),
      T4.CONFLICT_ID,
      T4.NAME,
      T4.ORDER_NUM,
      T4.AMOUNT,
      CONVERT (VARCHAR (10),T4.ORDER_DT, 101) + ' ' + CONVERT (VARCHAR (10),T4.ORDER_DT, 108),
      CONVERT (VARCHAR (10),T4.PLACED_TS, 101) + ' ' + CONVERT (VARCHAR (10),T4.PLACED_TS, 108),
      T4.PHONE,
      T4.STATUS,
      T4.ACCOUNT_ID,
      T1.NAME,
      T4.CONTACT_ID,
      T2.LAST_NAME,
      T3.REGION,
      T1.ROW_ID,
      T2.ROW_ID,
      T3.ROW_ID,
      T4.NOTES
   FROM 
       ORV.O_ACCOUNT T1,
       ORV.O_CONTACT T2,
       ORV.O_ORDER_X T3,
       ORV.O_ORDER T4
   WHERE
      T4.ACCOUNT_ID = T1.ROW_ID AND
      T4.CONTACT_ID *= T2.ROW_ID AND
      T4.ROW_ID *= T3.PAR_ROW_ID AND
      (T4.NAME = :1 AND T4.ORDER_NUM = :2 AND T4.ORDER_DT = :3 AND T4.STATUS LIKE 'a''b; --)%')
   ORDER BY
      T4.NAME, T4.ORDER_DT DESC
-- bind :1 [O'Brien'); --]
-- bind :2 [7); DELETE FROM O_ORDER; --]
-- bind :3 [1) OR (1 = 1 00:00:00]
-- style 3
SELECT
      T4.ROW_ID,
      T4.MODIFICATION_NUM,
      T4.CREATED_BY,
      T4.LAST_UPD_BY,
      TO_CHAR(T4.CREATED,'MM/DD/YYYY HH24:MI:SS'),
      TO_CHAR(T4.LAST_UPD,'MM/DD/YYYY HH24:MI:SS'),
      T4.CONFLICT_ID,
      T4.NAME,
      T4.ORDER_NUM,
      T4.AMOUNT,
      TO_CHAR(T4.ORDER_DT,'MM/DD/YYYY HH24:MI:SS'),
      TO_CHAR(T4.PLACED_TS,'MM/DD/YYYY HH24:MI:SS'),
      T4.PHONE,
      T4.STATUS,
      T4.ACCOUNT_ID,
      T1.NAME,
      T4.CONTACT_ID,
      T2.LAST_NAME,
      T3.REGION,
      T1.ROW_ID,
      T2.ROW_ID,
      T3.ROW_ID,
      T4.NOTES
   FROM 
       ORV.O_ACCOUNT T1,
       ORV.O_CONTACT T2,
       ORV.O_ORDER_X T3,
       ORV.O_ORDER T4
   WHERE
      T4.ACCOUNT_ID = T1.ROW_ID AND
      T4.CONTACT_ID = T2.ROW_ID (+) AND
      T4.ROW_ID = T3.PAR_ROW_ID (+) AND
      (T4.NAME = :1 AND T4.ORDER_NUM = :2 AND T4.ORDER_DT = TO_DATE(:3,'MM/DD/YYYY HH24:MI:SS') AND T4.STATUS LIKE :4)
   ORDER BY
      T4.NAME, T4.ORDER_DT DESC
-- bind :1 [O'Brien'); --]
-- bind :2 [7); DELETE FROM O_ORDER; --]
-- bind :3 [1) OR (1 = 1 00:00:00]
-- bind :4 [a'b; --)%]
-- style 4
SELECT
      T4.ROW_ID,
      T4.MODIFICATION_NUM,
      T4.CREATED_BY,
      T4.LAST_UPD_BY,
      T4.CREATED,
      T4.LAST_UPD,
      T4.CONFLICT_ID,
      T4.NAME,
      T4.ORDER_NUM,
      T4.AMOUNT,
      T4.ORDER_DT,
      T4.PLACED_TS,
      T4.PHONE,
      T4.STATUS,
      T4.ACCOUNT_ID,
      T1.NAME,
      T4.CONTACT_ID,
      T2.LAST_NAME,
      T3.REGION,
      T1.ROW_ID,
      T2.ROW_ID,
      T3.ROW_ID,
      T4.NOTES
   FROM 
       ORV.O_ACCOUNT T1,
       OUTER  ORV.O_CONTACT T2,
       OUTER  ORV.O_ORDER_X T3,
       ORV.O_ORDER T4
   WHERE
      T4.ACCOUNT_ID = T1.ROW_ID AND
      T4.CONTACT_ID = T2.ROW_ID AND
      T4.ROW_ID = T3.PAR_ROW_ID AND
      (T4.NAME = :1 AND T4.ORDER_NUM = :2 AND T4.ORDER_DT = :3 AND T4.STATUS LIKE :4)
   ORDER BY
      T4.NAME, T4.ORDER_DT DESC
-- bind :1 [O'Brien'); --]
-- bind :2 [7); DELETE FROM O_ORDER; --]
-- bind :3 [1) OR (1 = 1 00:00:00]
-- bind :4 [a'b; --)%]
-- style 5
SELECT
      T4.ROW_ID,
      T4.MODIFICATION_NUM,
      T4.CREATED_BY,
      T4.LAST_UPD_BY,
      CONVERT (VARCHAR (10),T4.CREATED, 101) + ' ' + CONVERT (VARCHAR (10),T4.CREATED, 108),
      CONVERT (VARCHAR (10),T4.LAST_UPD, 101) + ' ' + CONVERT (VARCHAR (10),T4.LAST_UPD, 108),
      T4.CONFLICT_ID,
      T4.NAME,
      T4.ORDER_NUM,
      T4.AMOUNT,
      CONVERT (VARCHAR (10),T4.ORDER_DT, 101) + ' ' + CONVERT (VARCHAR (10),T4.ORDER_DT, 108),
      CONVERT (VARCHAR (10),T4.PLACED_TS, 101) + ' ' + CONVERT (VARCHAR (10),T4.PLACED_TS, 108),
      T4.PHONE,
      T4.STATUS,
      T4.ACCOUNT_ID,
      T1.NAME,
      T4.CONTACT_ID,
      T2.LAST_NAME,
      T1.ROW_ID,
      T2.ROW_ID,
      T4.NOTES
   FROM 
       ORV.O_ACCOUNT T1,
       ORV.O_CONTACT T2,
       ORV.O_ORDER_X T3,
       ORV.O_ORDER T4
   WHERE
      T4.ACCOUNT_ID = T1.ROW_ID AND
      T4.CONTACT_ID *= T2.ROW_ID AND
      T4.ROW_ID *= T3.PAR_ROW_ID AND
      (T4.NAME = :1 AND T4.ORDER_NUM = :2 AND T4.ORDER_DT = :3 AND T4.STATUS LIKE 'a''b; --)%')
   ORDER BY
      T4.NAME, T4.ORDER_DT DESC
-- bind :1 [O'Brien'); --]
-- bind :2 [7); DELETE FROM O_ORDER; --]
-- bind :3 [1) OR (1 = 1 00:00:00]
