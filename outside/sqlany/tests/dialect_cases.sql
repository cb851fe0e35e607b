-- Markers are numbered in the order the values come; a marker inside a literal is text.
SELECT T1.NAME FROM ORV.OV_ACCOUNT T1 WHERE T1.LOC = '?' AND T1.NAME = ? AND T1.ROW_ID = ?
=>
SELECT T1.NAME FROM ORV.OV_ACCOUNT T1 WHERE T1.LOC = '?' AND T1.NAME = ?1 AND T1.ROW_ID = ?2

-- A table named again after a comma is the same table: its joins continue the chain; estimates go.
SELECT T1.ROW_ID, T2.NAME, T3.REGION
FROM
      ORV.OV_CONTACT T1 LEFT OUTER JOIN ORV.OV_ACCOUNT T2 ON (T1.ACCOUNT_ID = T2.ROW_ID, 50),
      ORV.OV_CONTACT T1 LEFT OUTER JOIN ORV.OV_ACCOUNT_EXTRA T3 ON T1.ACCOUNT_ID = T3.PAR_ROW_ID
WHERE T1.LAST_NAME = ?
=>
SELECT T1.ROW_ID, T2.NAME, T3.REGION
FROM
      ORV.OV_CONTACT T1 LEFT OUTER JOIN ORV.OV_ACCOUNT T2 ON (T1.ACCOUNT_ID = T2.ROW_ID) LEFT OUTER JOIN ORV.OV_ACCOUNT_EXTRA T3 ON T1.ACCOUNT_ID = T3.PAR_ROW_ID
WHERE T1.LAST_NAME = ?1

-- A link through an intersection table, then the base table's own joins.
SELECT T1.NAME FROM
      ORV.OV_CONTACT_ACCOUNT T3 JOIN ORV.OV_ACCOUNT T1 ON T3.ACCOUNT_ID = T1.ROW_ID,
      ORV.OV_ACCOUNT T1 LEFT OUTER JOIN ORV.OV_ACCOUNT_EXTRA T2 ON T1.ROW_ID = T2.PAR_ROW_ID
WHERE T3.CONTACT_ID = ?
=>
SELECT T1.NAME FROM
      ORV.OV_CONTACT_ACCOUNT T3 JOIN ORV.OV_ACCOUNT T1 ON T3.ACCOUNT_ID = T1.ROW_ID LEFT OUTER JOIN ORV.OV_ACCOUNT_EXTRA T2 ON T1.ROW_ID = T2.PAR_ROW_ID
WHERE T3.CONTACT_ID = ?1

-- A join to the table that began an earlier chain takes that chain after it.
SELECT T1.A FROM ORV.B T2 JOIN ORV.C T3 ON T2.X = T3.X, ORV.A T1 JOIN ORV.B T2 ON T1.Y = T2.Y
=>
SELECT T1.A FROM ORV.A T1 JOIN ORV.B T2 ON T1.Y = T2.Y JOIN ORV.C T3 ON T2.X = T3.X

-- The base table alone after a chain that holds it.
SELECT T1.A FROM
      ORV.A T1 RIGHT OUTER JOIN ORV.B T2 ON T1.X = T2.X,
      ORV.A T1 ORDER BY T1.A
=>
SELECT T1.A FROM
      ORV.A T1 RIGHT OUTER JOIN ORV.B T2 ON T1.X = T2.X ORDER BY T1.A

-- Tables that are not named twice stay a list.
SELECT T1.A FROM ORV.A T1, ORV.B T2 WHERE T1.X = T2.X
=>
SELECT T1.A FROM ORV.A T1, ORV.B T2 WHERE T1.X = T2.X

-- Sub-queries are rewritten too.
SELECT T1.A FROM ORV.A T1 WHERE T1.ROW_ID IN (SELECT T9.X FROM ORV.C T9 JOIN ORV.D T8 ON T9.A = T8.A, ORV.C T9 LEFT OUTER JOIN ORV.E T7 ON T9.B = T7.B WHERE T9.Z = ?) AND T1.B = ?
=>
SELECT T1.A FROM ORV.A T1 WHERE T1.ROW_ID IN (SELECT T9.X FROM ORV.C T9 JOIN ORV.D T8 ON T9.A = T8.A LEFT OUTER JOIN ORV.E T7 ON T9.B = T7.B WHERE T9.Z = ?1) AND T1.B = ?2

-- Function names SQLite lacks (UCASE of a case-insensitive comparison folds to lower case, as
-- the engine does); LIKE with its escape clause passes as it is.
SELECT IsNull (T1.LOC, 'none') FROM ORV.A T1 WHERE (T1.NAME LIKE 'ab\%%' ESCAPE '\' OR T1.NAME LIKE 'Ab\%%' ESCAPE '\') AND UCASE (T1.NAME) LIKE UCASE (?) ESCAPE '\' AND LCASE(T1.X) = ? AND T1.D <= TODAY ()
=>
SELECT IFNULL (T1.LOC, 'none') FROM ORV.A T1 WHERE (T1.NAME LIKE 'ab\%%' ESCAPE '\' OR T1.NAME LIKE 'Ab\%%' ESCAPE '\') AND LOWER (T1.NAME) LIKE LOWER (?1) ESCAPE '\' AND LOWER(T1.X) = ?2 AND T1.D <= date('now', 'localtime')

-- Commas of functions, IN lists and VALUES are no estimates.
INSERT INTO ORV.A (X, Y) VALUES (?, 5)
=>
INSERT INTO ORV.A (X, Y) VALUES (?1, 5)

-- Nor are a function's commas in the select list, nor a parenthesised condition.
SELECT substr(T1.A, 1, 2), IFNULL(T1.B, 5) FROM ORV.A T1 WHERE T1.N IN (1, 2) AND (T1.C = 1 OR T1.D = 2)
=>
SELECT substr(T1.A, 1, 2), IFNULL(T1.B, 5) FROM ORV.A T1 WHERE T1.N IN (1, 2) AND (T1.C = 1 OR T1.D = 2)

-- "+" and "-" become calls that know dates: left to right, "*", "/" and "||" bind more tightly, a
-- sign before an operand stays with it; comparisons and the words bind less.
SELECT T1.A FROM ORV.A T1 WHERE T1.DT + 1 > ? AND T1.N - T1.N < ? AND (T1.X + ?) * 2 >= 3 - -T1.Y
=>
SELECT T1.A FROM ORV.A T1 WHERE esql_add(T1.DT, 1) > ?1 AND esql_sub(T1.N, T1.N) < ?2 AND (esql_add(T1.X, ?3)) * 2 >= esql_sub(3, -T1.Y)

-- Chains, calls, nested parentheses, texts and a sub-query; "/" keeps the fraction.
SELECT T1.A FROM ORV.A T1 WHERE T1.A * 2 + T1.B / 3 - IFNULL(T1.C, 0) + ORV.A.D = ? OR T1.E || 'x' + 1 = ? OR NOT T1.F - (T1.G + (1 - T1.H)) IN (SELECT T9.X + 1 FROM ORV.C T9)
=>
SELECT T1.A FROM ORV.A T1 WHERE esql_add(esql_sub(esql_add(T1.A * 2, esql_div(T1.B, 3)), IFNULL(T1.C, 0)), ORV.A.D) = ?1 OR esql_add(T1.E || 'x', 1) = ?2 OR NOT esql_sub(T1.F, (esql_add(T1.G, (esql_sub(1, T1.H))))) IN (SELECT esql_add(T9.X, 1) FROM ORV.C T9)

-- A quotient groups from the left with products and takes a text join whole.
SELECT T1.A FROM ORV.A T1 WHERE T1.A * ? / T1.B / 2 * 3 > T1.C / T1.D || 'x' AND (T1.E + 1) / -T1.F < 0
=>
SELECT T1.A FROM ORV.A T1 WHERE esql_div(esql_div(T1.A * ?1, T1.B), 2) * 3 > esql_div(T1.C, T1.D || 'x') AND esql_div((esql_add(T1.E, 1)), -T1.F) < 0

-- A sign is no operator; today is a date to add to.
SELECT -T1.A, T1.B FROM ORV.A T1 WHERE T1.C = -5 AND T1.D < TODAY () - 7 AND T1.E BETWEEN -1 AND +1
=>
SELECT -T1.A, T1.B FROM ORV.A T1 WHERE T1.C = -5 AND T1.D < esql_sub(date('now', 'localtime'), 7) AND T1.E BETWEEN -1 AND +1

-- A sign after DEFAULT, and a CASE expression, which keeps SQLite's own "+".
CREATE TABLE ORV.X (A NUMERIC DEFAULT -1, B NUMERIC DEFAULT +2)
=>
CREATE TABLE ORV.X (A NUMERIC DEFAULT -1, B NUMERIC DEFAULT +2)

SELECT CASE WHEN T1.A > 0 THEN T1.A - 1 ELSE -1 END + 2 FROM ORV.X T1
=>
SELECT CASE WHEN T1.A > 0 THEN esql_sub(T1.A, 1) ELSE -1 END + 2 FROM ORV.X T1
