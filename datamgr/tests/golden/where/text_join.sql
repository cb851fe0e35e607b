-- [Name] + "x" = "abx"
-- Two texts joined: + in styles 2 and 5, || elsewhere.
-- style 0
T2.NAME || :1 = :2
-- bind :1 [x]
-- bind :2 [abx]
-- style 1
T1.NAME || :1 = :2
-- bind :1 [x]
-- bind :2 [abx]
-- style 2
T2.NAME + :1 = :2
-- bind :1 [x]
-- bind :2 [abx]
-- style 3
T2.NAME || :1 = :2
-- bind :1 [x]
-- bind :2 [abx]
-- style 4
T2.NAME || :1 = :2
-- bind :1 [x]
-- bind :2 [abx]
-- style 5
T2.NAME + :1 = :2
-- bind :1 [x]
-- bind :2 [abx]
