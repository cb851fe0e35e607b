-- [Name] ~LIKE "abc*"
-- A case-insensitive LIKE abc*: four prefixes and the upper-case LIKE abc%.
-- style 0
(T1.NAME LIKE :1 OR T1.NAME LIKE :2 OR T1.NAME LIKE :3 OR T1.NAME LIKE :4) AND UPPER(T1.NAME) LIKE UPPER(:5)
-- bind :1 [ab%]
-- bind :2 [Ab%]
-- bind :3 [aB%]
-- bind :4 [AB%]
-- bind :5 [abc%]
-- style 1
(T1.NAME LIKE :1 OR T1.NAME LIKE :2 OR T1.NAME LIKE :3 OR T1.NAME LIKE :4) AND UCASE(T1.NAME) LIKE UCASE(:5)
-- bind :1 [ab%]
-- bind :2 [Ab%]
-- bind :3 [aB%]
-- bind :4 [AB%]
-- bind :5 [abc%]
-- style 2
(T1.NAME LIKE 'ab%' OR T1.NAME LIKE 'Ab%' OR T1.NAME LIKE 'aB%' OR T1.NAME LIKE 'AB%') AND UPPER(T1.NAME) LIKE UPPER('abc%')
-- style 3
(T1.NAME LIKE :1 OR T1.NAME LIKE :2 OR T1.NAME LIKE :3 OR T1.NAME LIKE :4) AND UPPER(T1.NAME) LIKE UPPER(:5)
-- bind :1 [ab%]
-- bind :2 [Ab%]
-- bind :3 [aB%]
-- bind :4 [AB%]
-- bind :5 [abc%]
-- style 4
(T1.NAME LIKE :1 OR T1.NAME LIKE :2 OR T1.NAME LIKE :3 OR T1.NAME LIKE :4) AND UPPER(T1.NAME) LIKE UPPER(:5)
-- bind :1 [ab%]
-- bind :2 [Ab%]
-- bind :3 [aB%]
-- bind :4 [AB%]
-- bind :5 [abc%]
-- style 5
(T1.NAME LIKE 'ab%' OR T1.NAME LIKE 'Ab%' OR T1.NAME LIKE 'aB%' OR T1.NAME LIKE 'AB%') AND UPPER(T1.NAME) LIKE UPPER('abc%')
