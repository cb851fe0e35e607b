-- [Placed] - 1 < "01/02/2020 10:00:00"
-- Days taken from a date-time: DATEADD in styles 2 and 5, seconds units in style 4, plain
-- arithmetic elsewhere.
-- style 0
T2.PLACED_TS - 1 < :1
-- bind :1 [01/02/2020 10:00:00]
-- style 1
T1.PLACED_TS - 1 < :1
-- bind :1 [01/02/2020 10:00:00]
-- style 2
DATEADD (SECOND, ROUND (-1 * 86400, 0), T2.PLACED_TS) < :1
-- bind :1 [01/02/2020 10:00:00]
-- style 3
T2.PLACED_TS - 1 < TO_DATE(:1,'MM/DD/YYYY HH24:MI:SS')
-- bind :1 [01/02/2020 10:00:00]
-- style 4
T2.PLACED_TS - (1 * 86400) units second < :1
-- bind :1 [01/02/2020 10:00:00]
-- style 5
DATEADD (SECOND, ROUND (-1 * 86400, 0), T2.PLACED_TS) < :1
-- bind :1 [01/02/2020 10:00:00]
