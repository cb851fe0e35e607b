-- [Name] ~= "12x"
-- A prefix without letters gives one LIKE line.
-- style 0
(T2.NAME LIKE :1) AND UPPER(T2.NAME) = UPPER(:2)
-- bind :1 [12%]
-- bind :2 [12x]
-- style 1
(T1.NAME LIKE :1) AND UCASE(T1.NAME) = UCASE(:2)
-- bind :1 [12%]
-- bind :2 [12x]
-- style 2
(T2.NAME LIKE '12%') AND UPPER(T2.NAME) = UPPER(:1)
-- bind :1 [12x]
-- style 3
(T2.NAME LIKE :1) AND UPPER(T2.NAME) = UPPER(:2)
-- bind :1 [12%]
-- bind :2 [12x]
-- style 4
(T2.NAME LIKE :1) AND UPPER(T2.NAME) = UPPER(:2)
-- bind :1 [12%]
-- bind :2 [12x]
-- style 5
(T2.NAME LIKE '12%') AND UPPER(T2.NAME) = UPPER(:1)
-- bind :1 [12x]
