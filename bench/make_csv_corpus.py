#!/usr/bin/env python3
"""Writes a corpus of CSV files with a header, as monthly exports are: make_csv_corpus.py DIR
FILES BYTES_PER_FILE [SEED]. Every file has the same header (id,name,city,country,amount,
date,note), CR LF line ends, UTF-8 without a mark; most lines hold letters outside ASCII
(Latin Extended, Turkish, a few CJK); one field in twenty is quoted with a comma inside, one
in two hundred holds a doubled quote, one record in a thousand a line break inside quotes.
The country is one of 12 codes, 'DE' about one record in twelve."""
import os
import random
import sys

NAMES = ["Łukasz", "Søren", "Müller", "İlker", "Zoë", "José", "Ann", "Bob", "Çağla", "Đorđe",
         "Ærøskøbing", "Václav", "Ğülşen", "Jürgen", "Ólafur", "Yusuf", "東京", "Chloé"]
CITIES = ["Zürich", "São Paulo", "Łódź", "İstanbul", "Montréal", "Oslo", "Kraków", "Malmö",
          "München", "Århus", "Lyon", "Berlin", "Praha", "Köln"]
COUNTRIES = ["DE", "FR", "PL", "TR", "BR", "CA", "NO", "SE", "CZ", "DK", "CH", "JP"]
WORDS = ["order", "delivery", "return", "invoice", "paid", "open", "déjà", "größe", "ıslak",
         "naïve", "coöperate", "façade", "smörgås", "crème", "ğ", "ß"]


def record(rng, number):
    note = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 9)))
    r = rng.random()
    if r < 0.05:
        note = '"' + note + ", " + rng.choice(WORDS) + '"'
    elif r < 0.055:
        note = '"' + note + ' ""' + rng.choice(WORDS) + '"""'
    elif r < 0.056:
        note = '"' + note + "\r\n" + rng.choice(WORDS) + '"'
    name = rng.choice(NAMES) + " " + rng.choice(NAMES)
    return "%d,%s,%s,%s,%d.%02d,2026-%02d-%02d,%s\r\n" % (
        number, name, rng.choice(CITIES), rng.choice(COUNTRIES), rng.randint(1, 9999),
        rng.randint(0, 99), rng.randint(1, 12), rng.randint(1, 28), note)


def main():
    folder, files, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 7)
    os.makedirs(folder, exist_ok=True)
    number = 1
    for f in range(files):
        parts = ["id,name,city,country,amount,date,note\r\n"]
        written = len(parts[0])
        while written < size:
            line = record(rng, number)
            number += 1
            parts.append(line)
            written += len(line.encode("utf-8"))
        with open(os.path.join(folder, "f%05d.csv" % f), "w", encoding="utf-8", newline="") as out:
            out.write("".join(parts))


if __name__ == "__main__":
    main()
