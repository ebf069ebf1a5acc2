#!/usr/bin/env python3
"""Writes the page's folder from a browser build (scripts/build-web.sh calls it):
    pack_folder.py BUILD-DIR ICON-DIR OUT-DIR [ZIP]
BUILD-DIR holds volantis.js, .wasm and .data and the Clip button's MP4 muxer; ICON-DIR the package's icons (NxN/volantis.png,
and maskable-512/volantis.png). The folder gets index.html, the page's scripts, the program, the
icons, the web app manifest and the service worker; the build's hash (over every file but the
worker) goes into the page, which asks for the other files with it, and into the worker, which
keeps them under it, each with the SHA-256 of its bytes to check them against. Every file but
the pictures is also written precompressed beside itself (NAME.gz, NAME.br) for servers that
send those. ZIP, if given, gets the folder (without the precompressed copies) with index.html at
its root, as game portals take it."""
import glob
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
import zipfile


HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = ['volantis.js', 'volantis.wasm', 'volantis.data']
ICON_SIZES = [16, 32, 48, 64, 128, 192, 512]
MASKABLE = 'icon-maskable-512.png'
WORKER = 'sw.js'
# The page's own files beside index.html: its script, every module (all of app/web's .js but
# the worker), and the pictures the manifest shows an installer.
MODULES = sorted(os.path.basename(p) for p in glob.glob(os.path.join(HERE, '*.js'))
                 if os.path.basename(p) != WORKER)
SCREENSHOTS = sorted(os.path.basename(p) for p in glob.glob(os.path.join(HERE, 'screenshot-*.png')))
# npm's MP4 muxer, which scripts/build-web.sh installs from app/web/muxers' lock file into BUILD-DIR.
MUXERS = ['mp4-muxer.js']
# What only the Clip button loads: left out of the worker's first download, so a first visit
# weighs what it did without them, and kept by the worker once asked for.
LAZY = ['clip.js'] + MUXERS


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def precompressed(name, content):
    """The copies a server may send instead of the file: {suffix: bytes}, those smaller only."""
    if name.endswith('.png'):
        return {}
    copies = {'.gz': gzip.compress(content, compresslevel=9, mtime=0)}
    # Debian's brotli tool rather than a module: it is the same for every python3 on the PATH.
    copies['.br'] = subprocess.run(['brotli', '--quality=11', '--stdout', '-'], input=content,
                                   stdout=subprocess.PIPE, check=True).stdout
    return {suffix: data for suffix, data in copies.items() if len(data) < len(content)}


def manifest():
    icons = [{'src': 'icon-%d.png' % s, 'sizes': '%dx%d' % (s, s), 'type': 'image/png'}
             for s in ICON_SIZES]
    icons.append({'src': MASKABLE, 'sizes': '512x512', 'type': 'image/png', 'purpose': 'maskable'})
    shots = []
    for name in SCREENSHOTS:
        # screenshot-wide-WxH.png / screenshot-narrow-WxH.png
        form, size = name[len('screenshot-'):-len('.png')].split('-')
        shots.append({'src': name, 'sizes': size, 'type': 'image/png', 'form_factor': form,
                      'label': 'Volantis in flight'})
    text = read(os.path.join(HERE, 'manifest.webmanifest'))
    return text.replace(b'@ICONS@', ', '.join(json.dumps(i) for i in icons).encode()).replace(
        b'@SCREENSHOTS@', ', '.join(json.dumps(s) for s in shots).encode())


def main(args):
    if len(args) not in (3, 4):
        sys.exit(__doc__)
    if shutil.which('brotli') is None:
        sys.exit('pack_folder: brotli is missing: apt-get install brotli')
    build, icons, out = args[:3]
    files = {name: read(os.path.join(build, name)) for name in PROGRAM}
    for size in ICON_SIZES:
        files['icon-%d.png' % size] = read(os.path.join(icons, '%dx%d' % (size, size), 'volantis.png'))
    files[MASKABLE] = read(os.path.join(icons, 'maskable-512', 'volantis.png'))
    for name in SCREENSHOTS:
        files[name] = read(os.path.join(HERE, name))
    # The page and its scripts carry the build's id (@BUILD@): hashed as written here, before
    # the id is put in. The manifest's screenshots and icons are its own lines.
    files.update((name, read(os.path.join(build, name))) for name in MUXERS)
    templates = {name: read(os.path.join(HERE, name)) for name in ['index.html'] + MODULES}
    files['manifest.webmanifest'] = manifest()

    digest = hashlib.sha256()
    for name in sorted(list(files) + list(templates)):
        content = templates[name] if name in templates else files[name]
        digest.update(name.encode() + b'\0' + hashlib.sha256(content).digest())
    build_id = digest.hexdigest()[:16]
    # The modules also learn the program's sizes, to tell the load's progress.
    sizes = json.dumps({name: len(files[name]) for name in PROGRAM}).encode()
    for name, content in templates.items():
        files[name] = content.replace(b'@BUILD@', build_id.encode()).replace(b'@SIZES@', sizes)

    # Everything but the icons and screenshots is asked for with the build in its address, the
    # page included (the worker keeps it so, never by its bare name, which a newer deploy may
    # answer): neither the browser's cache nor an older worker hands a visit another build's.
    def address(name):
        return name if name.endswith('.png') else '%s?build=%s' % (name, build_id)
    # The screenshots are for an installer only: not kept offline. What only the Clip button
    # loads is kept once it is first asked for (lazy).
    kept = [dict({'url': address(name), 'sha256': hashlib.sha256(files[name]).hexdigest()},
                 **({'lazy': True} if name in LAZY else {}))
            for name in sorted(files) if name not in SCREENSHOTS]
    worker = read(os.path.join(HERE, WORKER))
    files[WORKER] = worker.replace(b'@BUILD@', build_id.encode()).replace(
        b'@FILES@', (',\n  '.join(json.dumps(k) for k in kept)).encode())

    os.makedirs(out, exist_ok=True)
    # A folder packed over an older one: its precompressed copies would outlive their files, and
    # so would a file the older build had and this one has not (served, though no page asks for
    # it). Only what an earlier pack wrote, as its list says, is removed.
    for stale in glob.glob(os.path.join(out, '*.gz')) + glob.glob(os.path.join(out, '*.br')):
        os.remove(stale)
    # The list stands beside the folder, as the zip does, so the folder holds only the site.
    listed = os.path.normpath(out) + '.packed'

    if os.path.exists(listed):
        for name in read(listed).decode().split('\n'):
            if name and name not in files and os.path.basename(name) == name and \
                    os.path.isfile(os.path.join(out, name)):
                os.remove(os.path.join(out, name))
    for name, content in files.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(content)
        for suffix, data in precompressed(name, content).items():
            with open(os.path.join(out, name + suffix), 'wb') as f:
                f.write(data)
    with open(listed, 'wb') as f:
        f.write(''.join(name + '\n' for name in sorted(files)).encode())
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
