-- Rows of the file attachments' fixture, loaded after the sample's: two templates and three
-- documents without files yet, one of them on a template.
BEGIN TRANSACTION;

INSERT INTO OV_AB_TEMPLATE (ROW_ID, NAME) VALUES
  ('1-ABT1', 'Letter'),
  ('1-ABT2', 'Memo');

INSERT INTO OV_AB_DOC (ROW_ID, NAME, TEMPLATE_ID) VALUES
  ('1-ABD1', 'Alder offer', '1-ABT1'),
  ('1-ABD2', 'Birch minutes', NULL),
  ('1-ABD3', 'Cedar plan', NULL);

COMMIT;
