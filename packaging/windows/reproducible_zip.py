"""Makes a zip again from what it holds: its entries in the order of their
names, each with one time and plain permissions, so that two makes of the
same files are the same bytes.
Usage: reproducible_zip.py ZIP..."""

import io
import sys
import zipfile

for path in sys.argv[1:]:
    with zipfile.ZipFile(path) as made:
        entries = sorted((info.filename, made.read(info)) for info in made.infolist()
                         if not info.is_dir())
    again = io.BytesIO()
    with zipfile.ZipFile(again, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            archive.writestr(info, data, compresslevel=9)
    with open(path, "wb") as out:
        out.write(again.getvalue())
