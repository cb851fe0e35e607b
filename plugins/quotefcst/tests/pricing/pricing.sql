-- Rows of the quote tests, after the sample's: products for the discount and service cases, a
-- quote of pricing cases, a solution, and the quotes the forecast reads.
BEGIN TRANSACTION;

INSERT INTO OV_PRODUCT (ROW_ID, NAME, PROD_TYPE, SALES_PROD_FLG, SALES_SRVC_FLG, ORDERABLE_FLG) VALUES
  ('0-TPR1', 'Single Tier Lamp', 'Lighting', 'Y', 'N', 'Y'),
  ('0-TPR2', 'Gap Lamp', 'Lighting', 'Y', 'N', 'Y'),
  ('0-TPR3', 'Oak Desk', 'Furniture', 'Y', 'N', 'Y'),
  ('0-TPR4', 'Unlisted Stool', 'Seating', 'Y', 'N', 'Y'),
  ('0-TPR5', 'Base Plan', 'Service', 'Y', 'Y', 'Y'),
  ('0-TPR6', 'Flat Plan', 'Service', 'Y', 'Y', 'Y'),
  ('0-TPR7', 'Open Plan', 'Service', 'Y', 'Y', 'Y'),
  ('0-TPR8', 'Retired Plan', 'Service', 'Y', 'Y', 'N'),
  ('0-TPR9', 'Plan "Gold"', 'Service', 'Y', 'Y', 'Y');

-- A single tier from 10 to 19, and two tiers with a gap from 11 to 14.
INSERT INTO OV_VOL_DISCNT (ROW_ID, NAME, METHOD) VALUES
  ('0-TVD1', 'Single Tier', 'Tiered'),
  ('0-TVD2', 'Gap Tiers', 'Tiered');
INSERT INTO OV_VOL_DISCNT_ITEM (ROW_ID, VOL_DISCNT_ID, MIN_QTY, MAX_QTY, DISCNT_PCT) VALUES
  ('0-TVT1', '0-TVD1', 10, 19, 5),
  ('0-TVT2', '0-TVD2', 1, 10, 0),
  ('0-TVT3', '0-TVD2', 15, 20, 10);

-- The plans cost: a tenth of the covered product's base price plus 5 (Base Plan); with no method
-- or no percentage the list price alone (Flat Plan, Open Plan).
INSERT INTO OV_PRICE_LIST_ITEM (ROW_ID, PRICE_LIST_ID, PRODUCT_ID, LIST_PRICE, SRVC_PCT, PRICING_METHOD, VOL_DISCNT_ID) VALUES
  ('0-TPI1', '0-QPL1', '0-TPR1', 100, NULL, NULL, '0-TVD1'),
  ('0-TPI2', '0-QPL1', '0-TPR2', 100, NULL, NULL, '0-TVD2'),
  ('0-TPI3', '0-QPL1', '0-TPR3', 250, NULL, NULL, NULL),
  ('0-TPI5', '0-QPL1', '0-TPR5', 5, 10, 'List Price', NULL),
  ('0-TPI6', '0-QPL1', '0-TPR6', 5, 10, NULL, NULL),
  ('0-TPI7', '0-QPL1', '0-TPR7', 5, NULL, 'Net Price', NULL),
  ('0-TPI9', '0-QPL1', '0-TPR9', 7, 10, 'Net Price', NULL);

-- A quote of pricing cases. The desk costs 250 less 50 off, 200; the plans cover it. The stool
-- is on no price list and keeps the prices and tier of an earlier list; the chair's tier still
-- holds its 15.
INSERT INTO OV_QUOTE (ROW_ID, NAME, QUOTE_NUM, REV_NUM, PRICE_LIST_ID, CURCY_CD, START_DT, END_DT, STATUS) VALUES
  ('0-TQT1', 'Pricing Cases', 'Q-9001', 1, '0-QPL1', 'EUR', '2025-02-03', '2025-03-31', 'In Progress'),
  ('0-TQT2', 'No Price List', 'Q-9002', 1, NULL, 'EUR', NULL, NULL, 'In Progress');
INSERT INTO OV_QUOTE_ITEM (ROW_ID, QUOTE_ID, LINE_NUM, PRODUCT_ID, QTY, SRVC_FLG, BASE_PRICE, DISCNT_PCT, DISCNT_AMT,
                           COVERED_ITEM_ID, VOL_DISCNT_ID, VOL_DISCNT_ITEM_ID, VOL_UPSELL_ITEM_ID, VOL_UPSELL_MSG) VALUES
  ('0-TQI1', '0-TQT1', 1, '0-TPR1', 15, 'N', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('0-TQI2', '0-TQT1', 2, '0-TPR2', 12, 'N', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('0-TQI3', '0-TQT1', 3, '0-TPR4', 3, 'N', 80, 5, NULL, NULL, '0-QVD2', '0-QVT4', '0-QVT5', 'Order 8 more'),
  ('0-TQI4', '0-TQT1', 4, '0-QPR2', 15, 'N', 100, 10, NULL, NULL, '0-QVD2', '0-QVT5', '0-QVT6', 'Kept as it was'),
  ('0-TQI5', '0-TQT1', 5, '0-TPR3', 1, 'N', 250, NULL, 50, NULL, NULL, NULL, NULL, NULL),
  ('0-TQI6', '0-TQT1', 6, '0-QPR3', 1, 'Y', NULL, NULL, NULL, '0-TQI5', NULL, NULL, NULL, NULL),
  ('0-TQI7', '0-TQT1', 7, '0-TPR5', 1, 'Y', NULL, NULL, NULL, '0-TQI5', NULL, NULL, NULL, NULL),
  ('0-TQI8', '0-TQT1', 8, '0-TPR6', 1, 'Y', NULL, NULL, NULL, '0-TQI5', NULL, NULL, NULL, NULL),
  ('0-TQI9', '0-TQT1', 9, '0-TPR7', 1, 'Y', NULL, NULL, NULL, '0-TQI5', NULL, NULL, NULL, NULL),
  ('0-TQIA', '0-TQT2', 1, '0-QPR1', 5, 'N', 60, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('0-TQIB', '0-TQT1', 10, NULL, 2, 'N', 40, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- A quote whose id holds a double quote, with one lamp.
INSERT INTO OV_QUOTE (ROW_ID, NAME, QUOTE_NUM, REV_NUM, PRICE_LIST_ID, CURCY_CD, START_DT, END_DT, STATUS) VALUES
  ('0-TQ"3', 'Quoted Id', 'Q-9003', 1, '0-QPL1', 'EUR', NULL, NULL, 'In Progress');
INSERT INTO OV_QUOTE_ITEM (ROW_ID, QUOTE_ID, LINE_NUM, PRODUCT_ID, QTY, QTY_REQ, SRVC_FLG) VALUES
  ('0-TQIC', '0-TQ"3', 1, '0-QPR1', 2, 2, 'N');

INSERT INTO OV_QUOTE_SOLN (ROW_ID, QUOTE_ID, NAME) VALUES
  ('0-TQS1', '0-TQT1', 'Reading Corner');

-- A quote with a solution that names no model, holding one of the quote's two items.
INSERT INTO OV_QUOTE (ROW_ID, NAME, QUOTE_NUM, REV_NUM, PRICE_LIST_ID, CURCY_CD, START_DT, END_DT, STATUS) VALUES
  ('0-TSQ1', 'Loose Parts', 'Q-9005', 1, '0-QPL1', 'EUR', '2025-02-03', '2025-03-31', 'In Progress');
INSERT INTO OV_QUOTE_SOLN (ROW_ID, QUOTE_ID, NAME) VALUES
  ('0-TSS1', '0-TSQ1', 'Spare Lamps');
INSERT INTO OV_QUOTE_ITEM (ROW_ID, QUOTE_ID, LINE_NUM, PRODUCT_ID, QTY, QTY_REQ, SRVC_FLG, SOLN_ID) VALUES
  ('0-TSI1', '0-TSQ1', 1, '0-QPR1', 2, 2, 'N', '0-TSS1'),
  ('0-TSI2', '0-TSQ1', 2, '0-QPR2', 1, 1, 'N', NULL);

-- The forecast's quotes: Q-7001 in its second revision (the first no longer counts) in April,
-- Q-7002 from mid April to May, Q-7003 without dates.
INSERT INTO OV_QUOTE (ROW_ID, NAME, QUOTE_NUM, REV_NUM, PRICE_LIST_ID, CURCY_CD, START_DT, END_DT, STATUS) VALUES
  ('0-TFQ1', 'Forecast A', 'Q-7001', 2, '0-QPL1', 'EUR', '2025-04-01', '2025-04-30', 'Accepted'),
  ('0-TFQ2', 'Forecast A', 'Q-7001', 1, '0-QPL1', 'EUR', '2025-04-01', '2025-04-30', 'Replaced'),
  ('0-TFQ3', 'Forecast B', 'Q-7002', 1, '0-QPL1', 'EUR', '2025-04-15', '2025-05-20', 'In Progress'),
  ('0-TFQ4', 'Forecast C', 'Q-7003', 1, '0-QPL1', 'EUR', NULL, NULL, 'In Progress');
INSERT INTO OV_QUOTE_ITEM (ROW_ID, QUOTE_ID, LINE_NUM, PRODUCT_ID, QTY, BASE_PRICE, VOL_DISCNT_ITEM_ID) VALUES
  ('0-TFI1', '0-TFQ1', 1, '0-QPR1', 10, 90, '0-QVT1'),
  ('0-TFI2', '0-TFQ1', 2, '0-QPR2', 0, 50, NULL),
  ('0-TFI3', '0-TFQ2', 1, '0-QPR1', 99, 10, NULL),
  ('0-TFI4', '0-TFQ3', 1, '0-QPR1', 5, 120, '0-QVT2'),
  ('0-TFI5', '0-TFQ3', 2, '0-QPR2', -1, 70, NULL),
  ('0-TFI6', '0-TFQ4', 1, '0-TPR3', 2, 250, NULL);

-- The cases' quotes belong to the user's current position, so the quote list shows them.
UPDATE OV_QUOTE SET POSTN_ID = '0-POS2' WHERE POSTN_ID IS NULL;

COMMIT;
