-- [Double Amount] > 100
-- A calculated field writes its expression in place of a column.
-- style 0
T2.AMOUNT * :1 > :2
-- bind :1 [2]
-- bind :2 [100]
-- style 1
T1.AMOUNT * :1 > :2
-- bind :1 [2]
-- bind :2 [100]
-- style 2
T2.AMOUNT * :1 > :2
-- bind :1 [2]
-- bind :2 [100]
-- style 3
T2.AMOUNT * :1 > :2
-- bind :1 [2]
-- bind :2 [100]
-- style 4
T2.AMOUNT * :1 > :2
-- bind :1 [2]
-- bind :2 [100]
-- style 5
T2.AMOUNT * :1 > :2
-- bind :1 [2]
-- bind :2 [100]
