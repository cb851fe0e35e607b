-- [Name] ~LIKE "ab"
-- A case-insensitive LIKE ab, no wildcard at its end: the prefixes ab%, Ab%, aB%, AB% take longer
-- texts too, so the upper-case LIKE follows.
-- style 0
(T2.NAME LIKE :1 OR T2.NAME LIKE :2 OR T2.NAME LIKE :3 OR T2.NAME LIKE :4) AND UPPER(T2.NAME) LIKE UPPER(:5)
-- bind :1 [ab%]
-- bind :2 [Ab%]
-- bind :3 [aB%]
-- bind :4 [AB%]
-- bind :5 [ab]
-- style 1
(T1.NAME LIKE :1 OR T1.NAME LIKE :2 OR T1.NAME LIKE :3 OR T1.NAME LIKE :4) AND UCASE(T1.NAME) LIKE UCASE(:5)
-- bind :1 [ab%]
-- bind :2 [Ab%]
-- bind :3 [aB%]
-- bind :4 [AB%]
-- bind :5 [ab]
-- style 2
(T2.NAME LIKE 'ab%' OR T2.NAME LIKE 'Ab%' OR T2.NAME LIKE 'aB%' OR T2.NAME LIKE 'AB%') AND UPPER(T2.NAME) LIKE UPPER('ab')
-- style 3
(T2.NAME LIKE :1 OR T2.NAME LIKE :2 OR T2.NAME LIKE :3 OR T2.NAME LIKE :4) AND UPPER(T2.NAME) LIKE UPPER(:5)
-- bind :1 [ab%]
-- bind :2 [Ab%]
-- bind :3 [aB%]
-- bind :4 [AB%]
-- bind :5 [ab]
-- style 4
(T2.NAME LIKE :1 OR T2.NAME LIKE :2 OR T2.NAME LIKE :3 OR T2.NAME LIKE :4) AND UPPER(T2.NAME) LIKE UPPER(:5)
-- bind :1 [ab%]
-- bind :2 [Ab%]
-- bind :3 [aB%]
-- bind :4 [AB%]
-- bind :5 [ab]
-- style 5
(T2.NAME LIKE 'ab%' OR T2.NAME LIKE 'Ab%' OR T2.NAME LIKE 'aB%' OR T2.NAME LIKE 'AB%') AND UPPER(T2.NAME) LIKE UPPER('ab')
