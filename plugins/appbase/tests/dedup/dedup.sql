-- Seed rows of the cleansing and de-duplication fixture, loaded after the sample's: four accounts
-- of one postcode, three of them one firm written three ways, each with a contact.
BEGIN TRANSACTION;

INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES
  ('1-DDA1', 'Kestrel Tools Ltd', 'Millbrook'),
  ('1-DDA2', 'Kestrel Tools Limited', 'Millbrook'),
  ('1-DDA3', 'KESTREL TOOLS', 'Millbrook'),
  ('1-DDA4', 'Osprey Paints Inc', 'Millbrook');

INSERT INTO OV_ACCOUNT_DD (ROW_ID, PAR_ROW_ID, STREET, CITY, POSTCODE, DEDUP_TOKEN) VALUES
  ('1-DDX1', '1-DDA1', '12 Harbour Road', 'Millbrook', '40521', '40521'),
  ('1-DDX2', '1-DDA2', '12 Harbour Rd', 'Millbrook', '40521', '40521'),
  ('1-DDX3', '1-DDA3', '12 harbour road', 'MILLBROOK', '40521', '40521'),
  ('1-DDX4', '1-DDA4', '9 Quarry Lane', 'Millbrook', '40521', '40521');

-- The last account's two addresses, the second its primary.
UPDATE OV_ACCOUNT_DD SET PRIMARY_ADDR_ID = '1-DDD2' WHERE ROW_ID = '1-DDX4';
INSERT INTO OV_DD_ADDRESS (ROW_ID, ACCOUNT_ID, STREET, CITY, POSTCODE) VALUES
  ('1-DDD1', '1-DDA4', '9 QUARRY LN', 'MILLBROOK', '40521'),
  ('1-DDD2', '1-DDA4', '1 MILL RD', 'MILLBROOK', '40521');

INSERT INTO OV_CONTACT (ROW_ID, FIRST_NAME, LAST_NAME, ACCOUNT_ID) VALUES
  ('1-DDC1', 'Anna', 'Lindqvist', '1-DDA1'),
  ('1-DDC2', 'Ben', 'Okafor', '1-DDA2'),
  ('1-DDC3', 'Clara', 'Marsh', '1-DDA3'),
  ('1-DDC4', 'David', 'Quill', '1-DDA4');

COMMIT;
