-- [Name] LIKE "50%*"
-- The pattern 50%*: a literal 50[%]% in styles 2 and 5; elsewhere 5, 0, a backslash, % and %, bound,
-- with the ESCAPE clause.
-- style 0
T2.NAME LIKE :1 ESCAPE '\'
-- bind :1 [50\%%]
-- style 1
T1.NAME LIKE :1 ESCAPE '\'
-- bind :1 [50\%%]
-- style 2
T2.NAME LIKE '50[%]%'
-- style 3
T2.NAME LIKE :1 ESCAPE '\'
-- bind :1 [50\%%]
-- style 4
T2.NAME LIKE :1 ESCAPE '\'
-- bind :1 [50\%%]
-- style 5
T2.NAME LIKE '50[%]%'
