-- [Description] = "abc"
-- = on a text longer than 255 characters is LIKE in style 2 (limit 8000 in style 5).
-- style 0
T2.DESCR = :1
-- bind :1 [abc]
-- style 1
T1.DESCR = :1
-- bind :1 [abc]
-- style 2
T2.DESCR LIKE 'abc'
-- style 3
T2.DESCR = :1
-- bind :1 [abc]
-- style 4
T2.DESCR = :1
-- bind :1 [abc]
-- style 5
T2.DESCR = :1
-- bind :1 [abc]
