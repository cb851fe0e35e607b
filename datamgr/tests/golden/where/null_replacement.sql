-- IfNull([Name], "none") = "none"
-- The null-replacement function in each style's form.
-- style 0
{fn IfNull (T2.NAME, :1)} = :2
-- bind :1 [none]
-- bind :2 [none]
-- style 1
IsNull (T1.NAME, :1) = :2
-- bind :1 [none]
-- bind :2 [none]
-- style 2
IsNull (T2.NAME, :1) = :2
-- bind :1 [none]
-- bind :2 [none]
-- style 3
NVL (T2.NAME, :1) = :2
-- bind :1 [none]
-- bind :2 [none]
-- style 4
IsNull (T2.NAME, :1) = :2
-- bind :1 [none]
-- bind :2 [none]
-- style 5
IsNull (T2.NAME, :1) = :2
-- bind :1 [none]
-- bind :2 [none]
