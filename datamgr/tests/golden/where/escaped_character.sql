-- [Name] LIKE "a\b\%*"
-- In a pattern a backslash before any other character than *, ? or a backslash stands for that
-- character alone, as memory matches it: a\b\%* is ab, a literal % and any text.
-- style 0
T2.NAME LIKE :1 ESCAPE '\'
-- bind :1 [ab\%%]
-- style 1
T1.NAME LIKE :1 ESCAPE '\'
-- bind :1 [ab\%%]
-- style 2
T2.NAME LIKE 'ab[%]%'
-- style 3
T2.NAME LIKE :1 ESCAPE '\'
-- bind :1 [ab\%%]
-- style 4
T2.NAME LIKE :1 ESCAPE '\'
-- bind :1 [ab\%%]
-- style 5
T2.NAME LIKE 'ab[%]%'
