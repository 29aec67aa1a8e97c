/*
 * The SQL is held as UTF-16 raw literals, which CreateDatabase turns into QStrings with fromUtf16.
 * That way the Polish letters need no escaping. No statement has IF NOT EXISTS, so each one fails
 * on a file that already has its table.
 */
#pragma once

// The database file's schema and its starting set of equipment kinds, created in one transaction.

namespace schema {

// A plain INTEGER PRIMARY KEY aliases the rowid, so SQLite may reuse the id of a deleted highest
// row. Most text columns default to '' and the flags default to 0. opis, the dates, the police and
// recovery fields and is_active may be NULL.
inline constexpr char16_t createItems[] = uR"(CREATE TABLE tvr_data (
  id INTEGER PRIMARY KEY,
  osoba_id INTEGER NOT NULL DEFAULT 0,
  rodzaj_id INTEGER NOT NULL DEFAULT 0,
  nazwa TEXT NOT NULL DEFAULT '',
  opis TEXT,
  numer_ident TEXT NOT NULL DEFAULT '',
  marka TEXT NOT NULL DEFAULT '',
  model TEXT NOT NULL DEFAULT '',
  rozmiar TEXT NOT NULL DEFAULT '',
  kolor TEXT NOT NULL DEFAULT '',
  wartosc REAL NOT NULL DEFAULT 0.00,
  imei_1 TEXT NOT NULL DEFAULT '',
  imei_2 TEXT NOT NULL DEFAULT '',
  mac_1 TEXT NOT NULL DEFAULT '',
  mac_2 TEXT NOT NULL DEFAULT '',
  mac_3 TEXT NOT NULL DEFAULT '',
  opis_zdarzenia TEXT,
  data_zag TEXT,
  data_wpisu TEXT,
  data_publikacji TEXT,
  data_zakupu TEXT,
  dow_zakupu TEXT,
  foto_autor INTEGER NOT NULL DEFAULT 0,
  osw_prawda INTEGER NOT NULL DEFAULT 0,
  police_zgloszenie INTEGER NOT NULL DEFAULT 0,
  police_numer TEXT,
  police_data TEXT,
  odzysk INTEGER NOT NULL DEFAULT 0,
  odzysk_zelt INTEGER NOT NULL DEFAULT 0,
  odzysk_data TEXT,
  odzysk_opis TEXT,
  is_active INTEGER,
  is_deleted INTEGER NOT NULL DEFAULT 0,
  is_archived INTEGER NOT NULL DEFAULT 0
))";

// Unlike tvr_data, this table uses AUTOINCREMENT, so an id is never reused after a deletion.
// data_id is not declared a foreign key, so the schema does not tie an image to a tvr_data row.
inline constexpr char16_t createImages[] = uR"(CREATE TABLE tvr_images (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  secure_id TEXT,
  data_id INTEGER,
  filename TEXT,
  image_order INTEGER,
  image_public INTEGER,
  data_czas TEXT,
  perceptual_hash TEXT
))";

// The seed inserts give explicit ids. With AUTOINCREMENT, SQLite continues after the largest of
// them, so the next new kind gets 25.
inline constexpr char16_t createKinds[] = uR"(CREATE TABLE tvr_rodzaj (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nazwa TEXT,
  foto TEXT,
  opis TEXT
))";

// Ids 17, 19, 21, 22 and 23 are left out on purpose: they were never given.
inline constexpr const char16_t* seedKinds[] = {
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (1, 'Rower', '', 'Rowery napędzane siłą mieśni'))",
    // One statement in two pieces, to keep within the line length.
    (uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) )"
     uR"(VALUES (2, 'Rower elektryczny', '', 'Rower ze wspomaganiem elektrycznym'))"),
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (3, 'Motorower', '', ''))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (4, 'Telefon', '', 'Telefon komórkowy'))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (5, 'Tablet', '', ''))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (6, 'Laptop', '', ''))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (7, 'Komputer', '', 'Komputer stacjonarny / serwer'))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (8, 'Hulajnoga', '', ''))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (9, 'Hulajnoga elektryczna', '', ''))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (10, 'Inne', '', ''))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (11, 'Motocykl', '', ''))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa, foto, opis) VALUES (12, 'Samochód osobowy', '', ''))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa) VALUES (13, 'aaaa'))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa) VALUES (14, 'bbb'))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa) VALUES (15, 'ccc'))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa) VALUES (16, 'ddd'))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa) VALUES (18, 'qqq'))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa) VALUES (20, 'aaa'))",
    uR"(INSERT INTO tvr_rodzaj (id, nazwa) VALUES (24, 'sdadasd'))",
};

} // namespace schema
