-- [Amount] > 10 AND IIf([Amount] > 100, "Y", "N") = "Y"
-- An AND of a comparison and the conditional function writes only the comparison.
-- style 0
T2.AMOUNT > :1
-- bind :1 [10]
-- style 1
T1.AMOUNT > :1
-- bind :1 [10]
-- style 2
T2.AMOUNT > :1
-- bind :1 [10]
-- style 3
T2.AMOUNT > :1
-- bind :1 [10]
-- style 4
T2.AMOUNT > :1
-- bind :1 [10]
-- style 5
T2.AMOUNT > :1
-- bind :1 [10]
