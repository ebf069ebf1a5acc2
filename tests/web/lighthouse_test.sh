#!/usr/bin/env bash
# Lighthouse's audit of the page on a phone (its mobile defaults: a mid-range phone's screen and
# processor, a slow 4G network), served by scripts/serve-web.py as a well-set host serves it:
# accessibility, best practices and SEO without a failed audit, performance at least 90.
#   tests/web/lighthouse_test.sh WEB-DIR [SERVER]
# SERVER is serve-web (the default) or plain (python3 -m http.server, for the benchmarks: the
# scores are printed, performance is not held to 90). The report is kept in WEB-DIR-lighthouse/
# (LIGHTHOUSE_OUTPUT moves it). Needs node, Chromium and Lighthouse (scripts/install-deps.sh web
# installs it from tests/web/lighthouse/package-lock.json); fails naming what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 WEB-DIR [serve-web|plain]" >&2; exit 2; }
web=$(cd "$1" && pwd)
kind=${2:-serve-web}
case "$kind" in serve-web | plain) ;; *) echo "usage: $0 WEB-DIR [serve-web|plain]" >&2; exit 2 ;; esac
. "$here/harness.sh"
web_harness "lighthouse test"
lighthouse="$cache/lighthouse/node_modules/lighthouse/cli/index.js"
command -v node >/dev/null || missing+=("node (apt-get install nodejs)")
command -v python3 >/dev/null || missing+=("python3 (apt-get install python3)")
[ -x "$chromium" ] || missing+=("Chromium at $chromium (apt-get install chromium)")
[ -e "$lighthouse" ] || missing+=("Lighthouse in $cache/lighthouse (scripts/install-deps.sh web installs it)")
web_need_files "$web" "$1" index.html
web_check_missing

out=${LIGHTHOUSE_OUTPUT:-$web-lighthouse}
mkdir -p "$out"
web_work
web_serve "$web" "$kind"

report="$out/lighthouse-$kind.json"
echo "lighthouse test: auditing http://127.0.0.1:$port/index.html ($kind), the report in $report"
# Chromium refuses to start as root with its sandbox; players' browsers keep theirs.
sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox
CHROME_PATH=$chromium timeout 240 node "$lighthouse" "http://127.0.0.1:$port/index.html" \
  --only-categories=performance,accessibility,best-practices,seo --output=json \
  --output-path="$report" --quiet \
  --chrome-flags="--headless=new $sandbox --disable-gpu --disable-background-networking --no-first-run"

python3 - "$report" "$kind" <<'EOF'
import json
import sys

report, kind = sys.argv[1:]
with open(report) as f:
    r = json.load(f)
failed = []
for name, category in sorted(r['categories'].items()):
    score = category['score']
    print('  %-15s %s' % (name, 'none' if score is None else round(score * 100)))
    audits = [r['audits'][ref['id']] for ref in category['auditRefs'] if ref['weight'] > 0 or
              name != 'performance']
    for audit in audits:
        if audit['scoreDisplayMode'] in ('binary', 'numeric', 'metricSavings') and \
                audit['score'] is not None and audit['score'] < 1:
            print('      %s %s %s' % (audit['id'], audit['score'], audit.get('displayValue', '')))
            if name != 'performance':
                failed.append('%s: %s' % (name, audit['id']))
    if score is None:
        failed.append('%s has no score' % name)
    elif name == 'performance' and kind == 'serve-web' and score < 0.9:
        failed.append('performance %d, under 90' % round(score * 100))
for m in ['first-contentful-paint', 'largest-contentful-paint', 'cumulative-layout-shift',
          'total-blocking-time', 'speed-index']:
    print('  %-26s %s' % (m, r['audits'][m].get('displayValue')))
total = sum(i.get('transferSize', 0) for i in r['audits']['network-requests']['details']['items'])
print('  bytes transferred          %d' % total)
if len(r['categories']) != 4:
    failed.append('%d categories audited, not 4' % len(r['categories']))
if r.get('runtimeError'):
    failed.append('Lighthouse failed: %s' % r['runtimeError'].get('message'))
if kind == 'plain':
    print('lighthouse test: measured only (the plain server)')
    sys.exit(0)
for f in failed:
    print('FAIL  ' + f)
if failed:
    print('lighthouse test: %d check(s) failed' % len(failed))
    sys.exit(1)
print('lighthouse test: all checks passed')
EOF
