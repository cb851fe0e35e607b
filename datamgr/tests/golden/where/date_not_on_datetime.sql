-- [Placed] <> "01/02/2020"
-- <> a date on a date-time field: below the start or above the end of the day.
-- style 0
(T2.PLACED_TS < :1 OR T2.PLACED_TS > :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 1
(T1.PLACED_TS < :1 OR T1.PLACED_TS > :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 2
(T2.PLACED_TS < :1 OR T2.PLACED_TS > :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 3
(T2.PLACED_TS < TO_DATE(:1,'MM/DD/YYYY HH24:MI:SS') OR T2.PLACED_TS > TO_DATE(:2,'MM/DD/YYYY HH24:MI:SS'))
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 4
(T2.PLACED_TS < :1 OR T2.PLACED_TS > :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
-- style 5
(T2.PLACED_TS < :1 OR T2.PLACED_TS > :2)
-- bind :1 [01/02/2020 00:00:00]
-- bind :2 [01/02/2020 23:59:59]
