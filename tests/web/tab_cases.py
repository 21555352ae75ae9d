"""The browser suite's cases of tabs: one copy of the game plays at a time, by Web Locks or by
the broadcast channel the game falls back to, however close together tabs start; a game ended
by Escape lets another tab play, and Play again starts it afresh.
"""

from browser import wait_until
from inputs import Key
from suite import (ONE_RIGHT, SHOW_TIMEOUT, START, case, check, refused_in_a_second_tab,
                   wait_while_downloading)


# The single-copy check as the browser offers it: Web Locks, or, where a stand-in script has
# removed them (as on a page from a network address over plain http), the broadcast channel
# the game falls back to.
#
# Without Web Locks a starting tab claims the game on the channel and listens for a while (the
# timer it sets right after claiming): the tabs that started with it, or one already playing,
# answer within that time on a phone. On a busy machine a tab may answer later, and the case
# is about what the pages do with the claims and answers, not how soon they come. So each tab
# holds a Web Lock of its own, out of the page's sight, named by its claim, from just before
# its claim goes out until its channel closes or the page goes (the browser lets go of a
# page's locks however it ends); and a tab's time for listening ends only once its page has
# taken a claim from every other tab holding such a lock, or has given way. (It gives up after
# a minute, and the case then fails on what the tabs decided.)
CLAIMS_HEARD = """
(() => {
  const Channel = window.BroadcastChannel;
  const setTimer = window.setTimeout;
  const locks = navigator.locks;
  const prefix = 'quillmoor-test-claim ';
  let asking = null;
  window.BroadcastChannel = class extends Channel {
    constructor(...names) {
      super(...names);
      this.heard = new Set();
    }
    // A claim counts as heard once the page's own handler has taken it.
    set onmessage(handler) {
      super.onmessage = handler && ((event) => {
        handler(event);
        if (event.data && event.data.claim) {
          this.heard.add(event.data.claim);
        }
      });
    }
    get onmessage() {
      return super.onmessage;
    }
    postMessage(message) {
      if (!message || message.kind !== 'claim' || message.answer) {
        return super.postMessage(message);
      }
      const claim = {mine: message.claim, heard: this.heard, sent: false};
      let release = null;
      this.close = () => {
        if (release) {
          release();
        }
        Channel.prototype.close.call(this);
      };
      locks.request(prefix + claim.mine, () => new Promise((resolve) => {
        release = resolve;
        Channel.prototype.postMessage.call(this, message);
        claim.sent = true;
      }));
      asking = claim;
      return undefined;
    }
  };
  window.setTimeout = function (callback, ...rest) {
    const claim = asking;
    asking = null;
    if (!claim) {
      return setTimer(callback, ...rest);
    }
    const giveUpAt = Date.now() + 60000;
    const whenHeard = async () => {
      const claimants = !claim.sent ? null : (await locks.query()).held
          .filter((lock) => lock.name.startsWith(prefix))
          .map((lock) => lock.name.slice(prefix.length));
      const allHeard = claimants !== null &&
          claimants.every((other) => other === claim.mine || claim.heard.has(other));
      return Module.gameLockRefused || allHeard || Date.now() > giveUpAt
          ? callback() : setTimer(whenHeard, 20);
    };
    return setTimer(whenHeard, ...rest);
  };
})();"""
# The stand-in keeps Web Locks for itself before the page loses them.
NO_WEB_LOCKS = CLAIMS_HEARD + "delete Navigator.prototype.locks;"
SINGLE_COPY_CHECKS = [("Web Locks", None), ("a broadcast channel", NO_WEB_LOCKS)]


@case
def second_tab_refused(c):
    for kind, stand_in in SINGLE_COPY_CHECKS:
        if stand_in:
            c.before_page_scripts(stand_in)
        c.open_game()
        check(c.browser.js("return navigator.locks === undefined") == bool(stand_in),
              f"a page with {kind} only", c.browser.js("return !!navigator.locks"))
        c.shows("title")
        refused_in_a_second_tab(c, stand_in, kind)
        c.plays([(Key("Enter"), "conquest", START)])


# Holds the game's start back until the case names the moment (startGameAt, in the clock all
# tabs share), so that tabs start exactly so far apart; window.gated says it is held.
START_GATE = """
window.Module = {preRun: [() => {
  addRunDependency('start-gate');
  window.gated = true;
}]};
window.startGameAt = (at) => setTimeout(() => removeRunDependency('start-gate'), at - Date.now());
"""
# Whether this tab's game has settled the single-copy check: "held", "refused" or None.
LOCK_OUTCOME = ("return !window.Module ? null : Module.gameLockHeld ? 'held' :"
                " Module.gameLockRefused ? 'refused' : null")


@case
def tabs_started_close_together_without_web_locks_exactly_one_plays(c):
    # Each row: how long after the first tab's game the second tab's starts, in seconds.
    # (Two windows, so that neither is a background tab, whose timers the browser slows.)
    for apart in [0, 0.1, 0.25, 0.4, 3.0]:
        first = c.browser.driver.current_window_handle
        held_back = c.browser.before_page_scripts(NO_WEB_LOCKS + START_GATE)
        c.browser.new_window()
        second = c.browser.driver.current_window_handle
        c.browser.before_page_scripts(NO_WEB_LOCKS + START_GATE)
        handles = [first, second]
        try:
            for handle in handles:
                c.browser.driver.switch_to.window(handle)
                c.browser.open(c.url)
                check(wait_until(lambda: c.browser.js("return window.gated === true"),
                                 SHOW_TIMEOUT), "the game held back before it starts", "")
            # A moment both tabs are told of before it comes.
            at = c.browser.js("return Date.now()") + 500
            for handle, delay in zip(handles, [0, apart]):
                c.browser.driver.switch_to.window(handle)
                c.browser.js(f"startGameAt({at + 1000 * delay})")

            def outcomes():
                seen = []
                for handle in handles:
                    c.browser.driver.switch_to.window(handle)
                    seen.append(c.browser.js(LOCK_OUTCOME))
                return seen if None not in seen else None
            settled = wait_until(outcomes, SHOW_TIMEOUT + apart)
            check(settled and sorted(settled) == ["held", "refused"],
                  f"one tab playing, the other refused, {apart} s apart", settled)
        finally:
            c.browser.driver.switch_to.window(second)
            c.browser.driver.close()
            c.browser.driver.switch_to.window(first)
            c.browser.no_longer_before_page_scripts(held_back)


@case
def escape_ends_the_game_with_status_zero_and_lets_a_new_tab_play(c):
    c.open_game()
    c.shows("title")
    c.press(Key("Escape"), until=lambda: c.browser.exit_status() is not None)
    check(c.browser.exit_status() == 0, "exit status 0", c.browser.exit_status())
    message = c.browser.message()
    check("ended" in message and c.shown("#play-again"),
          "the page saying the game has ended, with Play again", [message, c.shown("#play-again")])
    c.frames_stand_still(0.5, "no frame after the end")
    # The ended game no longer holds the one-copy lock, though its tab is still open.
    first = c.browser.driver.current_window_handle
    c.browser.new_tab()
    try:
        c.open_game()
        c.plays([(Key("Enter"), "conquest", START)])
    finally:
        c.browser.driver.close()
        c.browser.driver.switch_to.window(first)
    # Play again starts the game afresh in the ended tab.
    c.click_on("#play-again")
    check(wait_while_downloading(c.browser, lambda: c.browser.exit_status() is None and
                                 c.browser.frames_shown()),
          "the game running again", c.browser.message())
    c.shows("title")
    c.plays([(Key("Enter"), "conquest", START), (Key("ArrowRight"), "conquest", ONE_RIGHT)])
