-- [Description] ~= "a*"
-- A case-insensitive = written as LIKE on a long text (style 2): the star of the value is a
-- character, in the prefixes and in the upper-case comparison.
-- style 0
(T2.DESCR LIKE :1 OR T2.DESCR LIKE :2) AND UPPER(T2.DESCR) = UPPER(:3)
-- bind :1 [a*%]
-- bind :2 [A*%]
-- bind :3 [a*]
-- style 1
(T1.DESCR LIKE :1 OR T1.DESCR LIKE :2) AND UCASE(T1.DESCR) = UCASE(:3)
-- bind :1 [a*%]
-- bind :2 [A*%]
-- bind :3 [a*]
-- style 2
(T2.DESCR LIKE 'a*%' OR T2.DESCR LIKE 'A*%') AND UPPER(T2.DESCR) LIKE UPPER('a*')
-- style 3
(T2.DESCR LIKE :1 OR T2.DESCR LIKE :2) AND UPPER(T2.DESCR) = UPPER(:3)
-- bind :1 [a*%]
-- bind :2 [A*%]
-- bind :3 [a*]
-- style 4
(T2.DESCR LIKE :1 OR T2.DESCR LIKE :2) AND UPPER(T2.DESCR) = UPPER(:3)
-- bind :1 [a*%]
-- bind :2 [A*%]
-- bind :3 [a*]
-- style 5
(T2.DESCR LIKE 'a*%' OR T2.DESCR LIKE 'A*%') AND UPPER(T2.DESCR) = UPPER(:1)
-- bind :1 [a*]
