// The web build in a phone's browser: headless Chromium with a phone viewport and touch.
// The page loads and the game plays its frames, a touch drag walks the player, a tap on the
// settings button opens the panel, money earned by the autopilot survives a reload, and no
// error reaches the console. Run by `./test --web`: node tests/web/phone.js URL CHROMIUM
const { chromium } = require('playwright-core');

const url = process.argv[2];
const executablePath = process.argv[3];
const checks = [];
function check(ok, what) {
  checks.push(ok);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFrames(page, atLeast, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const frames = await page.evaluate(() => { try { return Module._WebFrames(); } catch (e) { return 0; } });
    if (frames >= atLeast) return frames;
    await sleep(250);
  }
  return page.evaluate(() => { try { return Module._WebFrames(); } catch (e) { return 0; } });
}

(async () => {
  const browser = await chromium.launch({
    executablePath,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                             isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));

  const t0 = Date.now();
  await page.goto(url);
  const frames = await waitFrames(page, 1, 60000);
  console.log(`first game frame after ${Date.now() - t0} ms`);
  check(frames >= 1, 'the loading scene hands over to the game and frames play');
  await waitFrames(page, frames + 60, 30000);

  // A drag from the lower middle of the screen upwards walks the player.
  const cdp = await context.newCDPSession(page);
  const at = async () => page.evaluate(() => [Module._WebPlayerAxis(0), Module._WebPlayerAxis(2)]);
  const before = await at();
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  await touch('touchStart', 195, 600);
  for (let i = 1; i <= 10; ++i) { await touch('touchMove', 195, 600 - 12 * i); await sleep(30); }
  await sleep(1500);
  await touch('touchEnd', 0, 0);
  const after = await at();
  const walked = Math.hypot(after[0] - before[0], after[1] - before[1]);
  check(walked > 0.5, `a touch drag walks the player (${walked.toFixed(2)} m)`);

  // A tap on the settings button opens the settings panel.
  const button = await page.evaluate(() => {
    const c = Module.canvas;
    const x = Module._WebSettingsButtonAxis(0), y = Module._WebSettingsButtonAxis(1);
    const r = c.getBoundingClientRect();
    return [r.left + x * r.width / c.width, r.top + r.height - y * r.height / c.height];
  });
  await page.touchscreen.tap(button[0], button[1]);
  await sleep(800);
  check(await page.evaluate(() => Module._WebSettingsOpen()) === 1, 'a tap on the settings button opens the panel');

  // The autopilot earns money; after a reload the money is the saved amount.
  await page.goto(url + (url.includes('?') ? '&' : '?') + 'autoplay');
  await waitFrames(page, 1, 60000);
  await sleep(25000);
  const saved = await page.evaluate(async () => {
    Module._WebPause(1);
    const money = Module._WebMoney();
    await new Promise((r) => FS.syncfs(false, r));
    return money;
  });
  await page.goto(url);
  await waitFrames(page, 5, 60000);
  let restored = -1;
  for (let i = 0; i < 120 && restored < 0; ++i) {
    restored = await page.evaluate(() => { try { return Module._WebMoney(); } catch (e) { return -1; } });
    if (restored < 0) await sleep(250);
  }
  check(saved >= 0 && Math.abs(restored - saved) < 0.5, `the money survives a reload (${saved} -> ${restored})`);

  await page.screenshot({ path: process.env.WEB_SCREENSHOT || '/tmp/web-phone.png' });
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`);
  await browser.close();
  const failed = checks.filter((c) => !c).length;
  console.log(`${checks.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.log('FAIL ' + e.message); console.log('0 passed, 1 failed'); process.exit(1); });
