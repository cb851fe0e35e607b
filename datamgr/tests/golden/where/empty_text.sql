-- [Name] = "" AND [Description] <> ""
-- = an empty text is IS NULL, <> an empty text IS NOT NULL, with no value.
-- style 0
T2.NAME IS NULL AND T2.DESCR IS NOT NULL
-- style 1
T1.NAME IS NULL AND T1.DESCR IS NOT NULL
-- style 2
T2.NAME IS NULL AND T2.DESCR IS NOT NULL
-- style 3
T2.NAME IS NULL AND T2.DESCR IS NOT NULL
-- style 4
T2.NAME IS NULL AND T2.DESCR IS NOT NULL
-- style 5
T2.NAME IS NULL AND T2.DESCR IS NOT NULL
