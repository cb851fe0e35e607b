-- Rows of the proposal component's fixture, loaded after the sample's. A template whose sections
-- are read in row-id order: two top-level ones out of sequence order, children with a sequence of
-- 7, an empty one and "  -4x", one of "x", and a sub-section of an absent parent with a child of
-- its own. Proposals whose names hold quotes (and the names that are part of them), and one whose
-- stored defer flag the file component would refuse.
BEGIN TRANSACTION;

INSERT INTO OV_PROPOSAL_TMPL (ROW_ID, NAME, TMPL_TYPE, APP_TYPE, DFLT_TMPL_FLG) VALUES
  ('1-PTM1', 'Order Cases', 'Offer', 'MSPpt', 'N');

INSERT INTO OV_PROPOSAL_TMPL_SECT (ROW_ID, PPSL_ID, PAR_SECT_ID, NAME, SEQ_NUM, SECT_TYPE) VALUES
  ('1-PTS1', '1-PTM1', NULL, 'Alpha', '2', 'Bullet Points'),
  ('1-PTS2', '1-PTM1', '1-PTS9', 'Orphan', '1', 'Insert Slides'),
  ('1-PTS3', '1-PTM1', NULL, 'Beta', '1', NULL),
  ('1-PTS4', '1-PTM1', '1-PTS2', 'Orphan Child', '1', 'Insert Slides'),
  ('1-PTS5', '1-PTM1', '1-PTS1', 'Alpha Seven', '7', 'Table Slide'),
  ('1-PTS6', '1-PTM1', '1-PTS1', 'Alpha Empty', '', 'Two Columns'),
  ('1-PTS7', '1-PTM1', '1-PTS1', 'Alpha Minus Four', '  -4x', 'Chart Slide'),
  ('1-PTS8', '1-PTM1', '1-PTS3', 'Beta X', 'x', 'Locator Slide');

INSERT INTO OV_PROPOSAL (ROW_ID, NAME, ACCOUNT_ID, TMPL_ID, PPSL_TYPE, APP_TYPE, PPSL_FILE_DEFER_FLG) VALUES
  ('1-PPS1', 'O''Neil "x"', '0-ACC2', '0-PTM1', 'Offer', 'MSWord', NULL),
  ('1-PPS2', 'O''Neil', '0-ACC2', '0-PTM1', 'Offer', 'MSWord', NULL),
  ('1-PPS3', '"x"', '0-ACC2', '0-PTM1', 'Offer', 'MSWord', NULL),
  ('1-PPS4', 'Kettleby Draft', '0-ACC2', '0-PTM1', 'Offer', 'MSWord', 'X');

INSERT INTO OV_PROPOSAL_SECT (ROW_ID, PPSL_ID, PAR_SECT_ID, NAME, SEQ_NUM, SECT_TYPE) VALUES
  ('1-PPT1', '1-PPS1', NULL, 'Introduction', '1', 'Insert File'),
  ('1-PPT2', '1-PPS2', NULL, 'Introduction', '1', 'Insert File');

COMMIT;
