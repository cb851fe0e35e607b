-- 1 ids: at most 254 values per IN list, lists joined by OR
-- and the whole in parentheses from 255 values on.
-- style 1
T1.ROW_ID = :1
