#!/usr/bin/env python3
"""Writes a PhotoFilmStrip project (its SQLite file, schema revision 4) for bench/video.sh: the
photos in order, each shown whole for SPAN seconds, closing in by 4 % (PhotoFilmStrip 4.0 fails on
a photo that does not move: its workers share one cached crop), with a 1 s fade into the next, the
song as its sound track and the project as long as the photos.
Usage: video-pfs-project.py PROJECT.pfs SONG SPAN PHOTO..."""

import sqlite3
import subprocess
import sys

project, song, span, photos = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4:]

db = sqlite3.connect(project)
db.executescript("""
CREATE TABLE picture (picture_id INTEGER PRIMARY KEY AUTOINCREMENT, filename TEXT, width INTEGER,
  height INTEGER, start_left INTEGER, start_top INTEGER, start_width INTEGER, start_height INTEGER,
  target_left INTEGER, target_top INTEGER, target_width INTEGER, target_height INTEGER,
  rotation INTEGER, duration DOUBLE, movement INTEGER, comment TEXT, effect INTEGER,
  transition INTEGER, transition_duration DOUBLE, data BLOB);
CREATE TABLE property (property_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, value TEXT);
CREATE TABLE thumbnail (thumbnail_id INTEGER PRIMARY KEY AUTOINCREMENT, picture_id INTEGER,
  width INTEGER, height INTEGER, data BLOB);
""")
for photo in photos:
    size = subprocess.run(["identify", "-format", "%w %h", photo], capture_output=True, text=True,
                          check=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    # The whole photo in a 16:9 section around it (the part outside is the ground).
    sw = max(w, h * 16 // 9)
    sh = sw * 9 // 16
    start = ((w - sw) // 2, (h - sh) // 2, sw, sh)
    tw, th = sw * 96 // 100, sh * 96 // 100
    target = ((w - tw) // 2, (h - th) // 2, tw, th)
    db.execute("INSERT INTO picture (filename, width, height, start_left, start_top, start_width,"
               " start_height, target_left, target_top, target_width, target_height, rotation,"
               " duration, movement, comment, effect, transition, transition_duration)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, '', 0, 1, 1.0)",
               (photo, w, h, *start, *target, span))
for name, value in [("rev", 4), ("aspect", "16:9"), ("duration", span * len(photos)),
                    ("timelapse", 0), ("audiofile", song)]:
    db.execute("INSERT INTO property (name, value) VALUES (?, ?)", (name, str(value)))
db.commit()
db.close()
