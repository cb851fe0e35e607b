-- [Placed] = "01/02/2020"
-- A date compared with a date-time field: the range of the whole day.
-- style 0
(T2.PLACED_TS >= :1 AND T2.PLACED_TS <= :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 1
(T1.PLACED_TS >= :1 AND T1.PLACED_TS <= :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 2
(T2.PLACED_TS >= :1 AND T2.PLACED_TS <= :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 3
(T2.PLACED_TS >= TO_DATE(:1,'MM/DD/YYYY HH24:MI:SS') AND T2.PLACED_TS <= TO_DATE(:2,'MM/DD/YYYY HH24:MI:SS'))
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 4
(T2.PLACED_TS >= :1 AND T2.PLACED_TS <= :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 5
(T2.PLACED_TS >= :1 AND T2.PLACED_TS <= :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
