#!/usr/bin/env python3
"""Writes the page's folder from a browser build (scripts/build-web.sh calls it):
    pack_folder.py BUILD-DIR ICON-DIR OUT-DIR [ZIP]
BUILD-DIR holds volantis.js, .wasm and .data; ICON-DIR the package's icons (NxN/volantis.png).
The folder gets index.html, the program, the icons, the web app manifest and the service
worker; the build's hash (over every file but the worker) goes into the page, which asks for
the other files with it, and into the worker, which caches them under it. ZIP, if given, gets
the folder with index.html at its root, as game portals take it."""
import hashlib
import json
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = ['volantis.js', 'volantis.wasm', 'volantis.data']
ICON_SIZES = [16, 32, 48, 64, 128, 192, 512]
# The page's script: every module beside index.html (all but the worker), asked for by the build.
MODULES = sorted(n for n in os.listdir(HERE) if n.endswith('.js') and n != 'sw.js')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def main(args):
    if len(args) not in (3, 4):
        sys.exit(__doc__)
    build, icons, out = args[:3]
    files = {name: read(os.path.join(build, name)) for name in PROGRAM}
    for size in ICON_SIZES:
        files['icon-%d.png' % size] = read(os.path.join(icons, '%dx%d' % (size, size), 'volantis.png'))
    icon_list = ', '.join(json.dumps({'src': 'icon-%d.png' % s, 'sizes': '%dx%d' % (s, s),
                                      'type': 'image/png'}) for s in ICON_SIZES)
    files['manifest.webmanifest'] = read(os.path.join(HERE, 'manifest.webmanifest')).replace(
        b'@ICONS@', icon_list.encode())
    page = read(os.path.join(HERE, 'index.html'))
    files.update((name, read(os.path.join(HERE, name))) for name in MODULES)

    digest = hashlib.sha256()
    for name in sorted(files) + ['index.html']:
        content = page if name == 'index.html' else files[name]
        digest.update(name.encode() + b'\0' + hashlib.sha256(content).digest())
    build_id = digest.hexdigest()[:16]

    files['index.html'] = page.replace(b'@BUILD@', build_id.encode())
    sizes = json.dumps({name: len(files[name]) for name in PROGRAM}).encode()
    for name in MODULES:
        files[name] = files[name].replace(b'@BUILD@', build_id.encode()).replace(b'@SIZES@', sizes)
    # The page asks for the program and the manifest with the build in the address, so neither
    # the browser's cache nor an older worker hands it another build's; the worker caches those
    # addresses, and the page and the icons by name.
    cached = [name if name == 'index.html' or name.startswith('icon-') else
              '%s?build=%s' % (name, build_id) for name in sorted(files)]
    worker = read(os.path.join(HERE, 'sw.js'))
    files['sw.js'] = worker.replace(b'@BUILD@', build_id.encode()).replace(
        b'@FILES@', ', '.join(json.dumps(c) for c in cached).encode())

    os.makedirs(out, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(content)
    if len(args) == 4:
        with zipfile.ZipFile(args[3], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
            for name in sorted(files):
                info = zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                z.writestr(info, files[name])
    print(build_id)


if __name__ == '__main__':
    main(sys.argv[1:])
