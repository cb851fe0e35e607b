-- [Amount] - ([Amount] + 1) < 2 AND [Amount] / ([Amount] / 4) > 3 AND [Amount Plus] * 2 > 10
-- An operand that is itself arithmetic keeps its parentheses on the right of an operator, and a
-- calculated field's expression is in parentheses as an operand of one.
-- style 0
T2.AMOUNT - (T2.AMOUNT + :1) < :2 AND T2.AMOUNT / (T2.AMOUNT / :3) > :4 AND (T2.AMOUNT + :5) * :6 > :7
-- bind :1 [1]
-- bind :2 [2]
-- bind :3 [4]
-- bind :4 [3]
-- bind :5 [1]
-- bind :6 [2]
-- bind :7 [10]
-- style 1
T1.AMOUNT - (T1.AMOUNT + :1) < :2 AND T1.AMOUNT / (T1.AMOUNT / :3) > :4 AND (T1.AMOUNT + :5) * :6 > :7
-- bind :1 [1]
-- bind :2 [2]
-- bind :3 [4]
-- bind :4 [3]
-- bind :5 [1]
-- bind :6 [2]
-- bind :7 [10]
-- style 2
T2.AMOUNT - (T2.AMOUNT + :1) < :2 AND T2.AMOUNT / (T2.AMOUNT / :3) > :4 AND (T2.AMOUNT + :5) * :6 > :7
-- bind :1 [1]
-- bind :2 [2]
-- bind :3 [4]
-- bind :4 [3]
-- bind :5 [1]
-- bind :6 [2]
-- bind :7 [10]
-- style 3
T2.AMOUNT - (T2.AMOUNT + :1) < :2 AND T2.AMOUNT / (T2.AMOUNT / :3) > :4 AND (T2.AMOUNT + :5) * :6 > :7
-- bind :1 [1]
-- bind :2 [2]
-- bind :3 [4]
-- bind :4 [3]
-- bind :5 [1]
-- bind :6 [2]
-- bind :7 [10]
-- style 4
T2.AMOUNT - (T2.AMOUNT + :1) < :2 AND T2.AMOUNT / (T2.AMOUNT / :3) > :4 AND (T2.AMOUNT + :5) * :6 > :7
-- bind :1 [1]
-- bind :2 [2]
-- bind :3 [4]
-- bind :4 [3]
-- bind :5 [1]
-- bind :6 [2]
-- bind :7 [10]
-- style 5
T2.AMOUNT - (T2.AMOUNT + :1) < :2 AND T2.AMOUNT / (T2.AMOUNT / :3) > :4 AND (T2.AMOUNT + :5) * :6 > :7
-- bind :1 [1]
-- bind :2 [2]
-- bind :3 [4]
-- bind :4 [3]
-- bind :5 [1]
-- bind :6 [2]
-- bind :7 [10]
