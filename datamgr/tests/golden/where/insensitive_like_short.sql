-- [Name] ~LIKE "a*"
-- A case-insensitive LIKE a*: both characters are the prefix, so two patterns a%% and A%% and no
-- upper-case comparison.
-- style 0
(T2.NAME LIKE :1 OR T2.NAME LIKE :2)
-- bind :1 [a%%]
-- bind :2 [A%%]
-- style 1
(T1.NAME LIKE :1 OR T1.NAME LIKE :2)
-- bind :1 [a%%]
-- bind :2 [A%%]
-- style 2
(T2.NAME LIKE 'a%%' OR T2.NAME LIKE 'A%%')
-- style 3
(T2.NAME LIKE :1 OR T2.NAME LIKE :2)
-- bind :1 [a%%]
-- bind :2 [A%%]
-- style 4
(T2.NAME LIKE :1 OR T2.NAME LIKE :2)
-- bind :1 [a%%]
-- bind :2 [A%%]
-- style 5
(T2.NAME LIKE 'a%%' OR T2.NAME LIKE 'A%%')
