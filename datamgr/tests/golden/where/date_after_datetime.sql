-- [Placed] > "01/02/2020" AND [Placed] >= "03/04/2021"
-- > a date compares with the end of the day, >= with its start.
-- style 0
T2.PLACED_TS > :1 AND T2.PLACED_TS >= :2
-- bind :1 [01/02/2020 23:59:59]
-- bind :2 [03/04/2021 00:00:00]
-- style 1
T1.PLACED_TS > :1 AND T1.PLACED_TS >= :2
-- bind :1 [01/02/2020 23:59:59]
-- bind :2 [03/04/2021 00:00:00]
-- style 2
T2.PLACED_TS > :1 AND T2.PLACED_TS >= :2
-- bind :1 [01/02/2020 23:59:59]
-- bind :2 [03/04/2021 00:00:00]
-- style 3
T2.PLACED_TS > TO_DATE(:1,'MM/DD/YYYY HH24:MI:SS') AND T2.PLACED_TS >= TO_DATE(:2,'MM/DD/YYYY HH24:MI:SS')
-- bind :1 [01/02/2020 23:59:59]
-- bind :2 [03/04/2021 00:00:00]
-- style 4
T2.PLACED_TS > :1 AND T2.PLACED_TS >= :2
-- bind :1 [01/02/2020 23:59:59]
-- bind :2 [03/04/2021 00:00:00]
-- style 5
T2.PLACED_TS > :1 AND T2.PLACED_TS >= :2
-- bind :1 [01/02/2020 23:59:59]
-- bind :2 [03/04/2021 00:00:00]
