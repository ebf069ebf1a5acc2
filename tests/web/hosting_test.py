#!/usr/bin/env python3
"""The page's folder as the packing step writes it and as scripts/serve-web.py sends it, on a
small made-up build (no emscripten needed):
    hosting_test.py [APP-WEB-DIR SERVE-WEB]   (ctest names both, so a change to either reruns it)
Needs python3 and Debian's brotli; fails naming what is wrong."""
import gzip
import hashlib
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
PACK = os.path.join(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, 'app', 'web'),
                    'pack_folder.py')
SERVE = sys.argv[2] if len(sys.argv) > 2 else os.path.join(TOP, 'scripts', 'serve-web.py')
failures = []


def check(ok, what):
    print(('ok    ' if ok else 'FAIL  ') + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def unbrotli(data):
    return subprocess.run(['brotli', '--decompress', '--stdout', '-'], input=data,
                          stdout=subprocess.PIPE, check=True).stdout


def make_build(root):
    """A program folder and an icon folder of made-up bytes, text-like so they compress."""
    program = os.path.join(root, 'program')
    os.makedirs(program)
    for name, line in [('volantis.js', b'var Module = Module || {};\n'),
                       ('volantis.wasm', b'\0asm\1\0\0\0 made up, compressible\n'),
                       ('volantis.data', b'a font, as it were\n'),
                       ('mp4-muxer.js', b'export class Muxer {}\n')]:
        with open(os.path.join(program, name), 'wb') as f:
            f.write(line * 400)
    icons = os.path.join(root, 'icons')
    for size in ['16x16', '32x32', '48x48', '64x64', '128x128', '192x192', '512x512', 'maskable-512']:
        os.makedirs(os.path.join(icons, size))
        with open(os.path.join(icons, size, 'volantis.png'), 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n' + size.encode() * 50)
    return program, icons


def packing(program, icons, out):
    print('-- the packing step')
    build_id = subprocess.run([sys.executable, PACK, program, icons, out, out + '.zip'],
                              stdout=subprocess.PIPE, check=True).stdout.decode().strip()
    names = sorted(os.listdir(out))
    plain = [n for n in names if not n.endswith(('.gz', '.br'))]
    copies = 0
    for name in plain:
        with open(os.path.join(out, name), 'rb') as f:
            content = f.read()
        for suffix, unpack in [('.gz', gzip.decompress), ('.br', unbrotli)]:
            path = os.path.join(out, name + suffix)
            if name.endswith('.png'):
                check(not os.path.exists(path), '%s has no precompressed copy' % name)
                continue
            if not check(os.path.exists(path), '%s%s is written' % (name, suffix)):
                continue
            with open(path, 'rb') as f:
                packed = f.read()
            copies += 1
            check(unpack(packed) == content and len(packed) < len(content),
                  '%s%s is %s, smaller (%d of %d bytes)' % (name, suffix, name, len(packed),
                                                            len(content)))
    check(copies >= 14, 'every file but the pictures has both copies (%d)' % copies)

    with open(os.path.join(out, 'sw.js'), encoding='utf-8') as f:
        worker = f.read()
    kept = [json.loads(line.rstrip(',')) for line in
            re.search(r'const FILES = \[\n(.*?)\n\];', worker, re.S).group(1).split('\n')]
    # What only the Clip button loads stays out of a first visit's download.
    lazy = ['clip.js', 'mp4-muxer.js']
    check(all(n in plain for n in lazy), 'the folder holds the Clip button\'s files')
    want = sorted(n for n in plain if n != 'sw.js' and not n.startswith('screenshot-'))
    got = sorted(k['url'].split('?')[0] for k in kept)
    check(got == want, 'the worker keeps every file of the folder but itself and the screenshots '
          '(%s)' % ', '.join(got))
    later = sorted(k['url'].split('?')[0] for k in kept if k.get('lazy'))
    check(later == sorted(lazy), 'what only the Clip button loads is kept once asked for, not '
          'fetched at install (%s)' % ', '.join(later))
    for k in kept:
        name, _, query = k['url'].partition('?')
        with open(os.path.join(out, name), 'rb') as f:
            ok = hashlib.sha256(f.read()).hexdigest() == k['sha256']
        by_build = query == 'build=' + build_id
        check(ok and (by_build or name.endswith('.png')),
              '%s is kept with its SHA-256%s' % (k['url'], '' if name.endswith('.png') else
                                                 ' under the build, the page too'))
    check("const BUILD = '%s';" % build_id in worker and '@' not in worker.replace('@BUILD@', ''),
          'the worker names the build')

    with open(os.path.join(out, 'manifest.webmanifest'), encoding='utf-8') as f:
        manifest = json.load(f)
    # No id: Chrome takes a manifest's id against the origin, so any id would make two copies
    # on one site (/volantis/, /volantis-beta/) one app; without, each is its start address.
    check('id' not in manifest and manifest.get('orientation') == 'any' and
          any(i.get('purpose') == 'maskable' and i['sizes'] == '512x512' and
              os.path.exists(os.path.join(out, i['src'])) for i in manifest['icons']) and
          all(os.path.exists(os.path.join(out, s['src'])) for s in manifest['screenshots']) and
          {s['form_factor'] for s in manifest['screenshots']} == {'wide', 'narrow'},
          'the manifest has a maskable icon, a wide and a narrow screenshot, any orientation and '
          'no id (%s)' % json.dumps({k: manifest.get(k) for k in ('id', 'orientation')}))
    with zipfile.ZipFile(out + '.zip') as z:
        check(sorted(z.namelist()) == plain, 'the zip holds the plain files only (%d)' %
              len(z.namelist()))
    return build_id


def packed_over(program, icons, out):
    """A build packed over an older one: a file the older one wrote and this one has not goes,
    with its copies; a file no pack wrote stays."""
    print('-- packed over an older build')
    with open(os.path.join(out, 'old-muxer.js'), 'wb') as f:
        f.write(b'export const old = 1;\n' * 50)
    with open(os.path.join(out, 'old-muxer.js.gz'), 'wb') as f:
        f.write(gzip.compress(b'export const old = 1;\n' * 50))
    with open(out + '.packed', 'a', encoding='utf-8') as f:
        f.write('old-muxer.js\n../outside.txt\n')
    for name in ['notes.txt', os.path.join('..', 'outside.txt')]:
        with open(os.path.join(out, name), 'w', encoding='utf-8') as f:
            f.write('the owner\'s\n')
    subprocess.run([sys.executable, PACK, program, icons, out, out + '.zip'],
                   stdout=subprocess.PIPE, check=True)
    left = sorted(os.listdir(out))
    check('old-muxer.js' not in left and 'old-muxer.js.gz' not in left,
          'a file of the older build is gone with its copy')
    check('notes.txt' in left and os.path.exists(os.path.join(out, '..', 'outside.txt')),
          'a file no pack wrote stays, in the folder and beside it')
    with open(out + '.packed', encoding='utf-8') as f:
        check('old-muxer.js' not in f.read() and 'sw.js' in left,
              'the list beside the folder names what this pack wrote')


def start_server(folder, *extra):
    server = subprocess.Popen([sys.executable, SERVE, folder, '--port', '0', *extra],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = server.stdout.readline().decode()
    found = re.search(r'at http://([0-9.]+):(\d+)/', line)
    if not found:
        server.kill()
        raise SystemExit('hosting test: serve-web.py did not start: ' + line)
    return server, found.group(1), int(found.group(2))


def get(port, path, encoding=None, headers=None):
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=10)
    sent = dict(headers or {})
    if encoding is not None:
        sent['Accept-Encoding'] = encoding
    connection.request('GET', path, headers=sent)
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response, body


def serving(out, build_id):
    print('-- scripts/serve-web.py')
    server, host, port = start_server(out)
    try:
        check(host == '127.0.0.1', 'it listens on 127.0.0.1 unless told otherwise (%s)' % host)
        with open(os.path.join(out, 'volantis.wasm'), 'rb') as f:
            wasm = f.read()
        year = 'public, max-age=31536000, immutable'
        # Accept-Encoding sent, Content-Encoding wanted, how to read the body.
        cases = [('gzip, deflate, br', 'br', unbrotli), ('br;q=1.0, gzip;q=0.8', 'br', unbrotli),
                 ('gzip', 'gzip', gzip.decompress), ('gzip, br;q=0', 'gzip', gzip.decompress),
                 ('identity', None, bytes), (None, None, bytes)]
        for accepted, wanted, unpack in cases:
            response, body = get(port, '/volantis.wasm?build=' + build_id, accepted)
            check(response.status == 200 and response.getheader('Content-Encoding') == wanted and
                  response.getheader('Vary') == 'Accept-Encoding' and
                  response.getheader('Content-Type') == 'application/wasm' and
                  response.getheader('Cache-Control') == year and
                  int(response.getheader('Content-Length')) == len(body) and unpack(body) == wasm,
                  'Accept-Encoding %s: sent as %s, a year immutable (%s, %s)' % (
                      accepted, wanted or 'is', response.getheader('Content-Encoding'),
                      response.getheader('Cache-Control')))
        for path, what in [('/', 'the folder'), ('/index.html', 'the page'),
                           ('/index.html?watch=1', 'the page with a query'),
                           ('/sw.js', 'the worker'), ('/icon-192.png', 'an icon'),
                           ('/volantis.js?build=0123456789abcdef', 'another build\'s address'),
                           ('/volantis.js', 'the program by its bare name')]:
            response, body = get(port, path, 'br, gzip')
            png = path.endswith('.png')
            check(response.status == 200 and response.getheader('Cache-Control') == 'no-cache' and
                  response.getheader('Content-Encoding') == (None if png else 'br'),
                  '%s is checked at every visit (%s), %s' % (
                      what, response.getheader('Cache-Control'),
                      'as it is' if png else 'brotli'))
        response, _ = get(port, '/index.html', 'gzip')
        tag = response.getheader('ETag')
        again, body = get(port, '/index.html', 'gzip', {'If-None-Match': tag})
        check(again.status == 304 and body == b'', 'an unchanged file is answered 304 (%d)' %
              again.status)
        os.mkdir(os.path.join(out, 'beta'))
        response, _ = get(port, '/beta?x=1')
        check(response.status == 301 and response.getheader('Location') == '/beta/?x=1',
              'a folder without its slash is sent to its address with one (%d %s)' % (
                  response.status, response.getheader('Location')))
        for path in ['/volantis.wasm.br', '/../hosting_test.py', '/%2e%2e/program/volantis.js',
                     '/missing.js', '/beta/']:
            response, _ = get(port, path, 'br')
            check(response.status == 404, '%s is not served (%d)' % (path, response.status))
    finally:
        server.kill()
        server.wait()
    server, host, _ = start_server(out, '--bind', '0.0.0.0')
    server.kill()
    server.wait()
    check(host == '0.0.0.0', '--bind chooses the address (%s)' % host)


def main():
    for tool in ['brotli']:
        if shutil.which(tool) is None:
            raise SystemExit('hosting test: %s is missing: apt-get install %s' % (tool, tool))
    work = tempfile.mkdtemp()
    try:
        program, icons = make_build(work)
        out = os.path.join(work, 'site')
        build_id = packing(program, icons, out)
        serving(out, build_id)
        packed_over(program, icons, out)
    finally:
        shutil.rmtree(work)
    if failures:
        print('hosting test: %d check(s) failed' % len(failures))
        sys.exit(1)
    print('hosting test: all checks passed')


if __name__ == '__main__':
    main()
