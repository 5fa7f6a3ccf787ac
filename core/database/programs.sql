-- The table of known programs. Text widths are characters; ProgID numbers
-- records in the order they were stored and never reuses a number.
CREATE TABLE Programs (
  ProgID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProgramName VARCHAR(255) CHECK (length(ProgramName) <= 255),
  Executable VARCHAR(50) CHECK (length(Executable) <= 50),
  Parameters VARCHAR(255) CHECK (length(Parameters) <= 255),
  Extract BOOLEAN NOT NULL DEFAULT 0 CHECK (Extract IN (0, 1)),
  Command1 VARCHAR(255) CHECK (length(Command1) <= 255),
  Command2 VARCHAR(255) CHECK (length(Command2) <= 255),
  Command3 VARCHAR(255) CHECK (length(Command3) <= 255)
);

-- Finding a program by its exact name, the first one stored when the name repeats.
CREATE INDEX ProgramsByName ON Programs (ProgramName);
