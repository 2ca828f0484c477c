// The page's side of the game (linked into shardlume.js before the program): the data folder kept in
// IndexedDB, the page's query as the program's flags, the canvas at the page's size, pointer events,
// the back gesture and full screen.

// ?today=yyyyMMdd&set=KEY=VALUE&seed=N&tutorial-index=K&catalogue=BASE&bonus=NAME&id=N&puzzle=URL; the
// catalogue defaults to the folder beside the page; a puzzle's SVG is fetched before the program starts.
Module.arguments = (function () {
  var query = new URLSearchParams(location.search);
  var flags = ['--catalogue', new URL(query.get('catalogue') || 'catalogue/', location.href).href];
  if (query.get('today')) flags.push('--today', query.get('today'));
  if (query.get('seed')) flags.push('--seed', query.get('seed'));
  if (query.get('tutorial-index')) flags.push('--tutorial-index', query.get('tutorial-index'));
  query.getAll('set').forEach(function (setting) { flags.push('--set', setting); });
  if (query.get('puzzle')) flags.push('--puzzle', '/puzzle.svg');
  if (query.get('bonus')) flags.push('shardlume://' + query.get('bonus') + '?id=' + (query.get('id') || ''));
  return flags;
})();

// The data folder lives in memory and is stored whole in IndexedDB after every change, one
// transaction at a time: a tab closed mid-store keeps the previous store, which held every file as
// it was after its last completed (atomic) write.
Module.preRun = (Module.preRun || []).concat(function () {
  FS.mkdir('/data');
  FS.mkdir('/cache');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('shardlume-data');
  FS.syncfs(true, function (error) {
    if (error) console.error('shardlume: the saved data could not be read', error);
    removeRunDependency('shardlume-data');
  });
  var puzzle = new URLSearchParams(location.search).get('puzzle');
  if (puzzle) {
    addRunDependency('shardlume-puzzle');
    fetch(puzzle).then(function (r) { return r.text(); }).then(function (svg) {
      FS.writeFile('/puzzle.svg', svg);
      removeRunDependency('shardlume-puzzle');
    });
  }
});

Module.shardlumeStores = 0;
(function () {
  var storing = false, again = false;
  Module.shardlumeStore = function () {
    if (storing) { again = true; return; }
    storing = true;
    FS.syncfs(false, function (error) {
      storing = false;
      if (error) console.error('shardlume: the data could not be stored', error);
      else Module.shardlumeStores++;
      if (again) { again = false; Module.shardlumeStore(); }
    });
  };
  // Done when nothing waits to be stored (the page's tests wait for it before a reload).
  Module.shardlumeStored = function () { return !storing && !again; };
})();

(function () {
  var canvas = document.getElementById('canvas');
  Module.canvas = canvas;
  var ready = false;
  Module.onRuntimeInitialized = function () { ready = true; };

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var rect = canvas.getBoundingClientRect();
    canvas.width = Math.max(1, Math.round(rect.width * ratio));
    canvas.height = Math.max(1, Math.round(rect.height * ratio));
  }
  fit();
  window.addEventListener('resize', fit);

  // One pointer at a time, as a phone's one followed finger; positions in canvas pixels from the
  // bottom left.
  var followed = null;
  var kinds = { pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 2 };
  function onPointer(event) {
    if (!ready) return;
    var kind = kinds[event.type];
    if (kind === 0) {
      if (followed !== null) return;
      followed = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
    } else if (event.pointerId !== followed) {
      return;
    }
    if (kind === 2) followed = null;
    var rect = canvas.getBoundingClientRect();
    var x = (event.clientX - rect.left) * canvas.width / rect.width;
    var y = canvas.height - (event.clientY - rect.top) * canvas.height / rect.height;
    Module._shardlume_pointer(kind, x, y);
    event.preventDefault();
  }
  Object.keys(kinds).forEach(function (type) { canvas.addEventListener(type, onPointer); });
  canvas.addEventListener('wheel', function (event) {
    if (!ready) return;
    var step = event.deltaMode === 0 ? 100 : 3;
    Module._shardlume_wheel(-event.deltaX / step, -event.deltaY / step);
    event.preventDefault();
  }, { passive: false });
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // A phone's back gesture (and the browser's back button) goes back in the game, not off the page.
  history.pushState({ shardlume: true }, '');
  window.addEventListener('popstate', function () {
    if (ready) Module._shardlume_back();
    history.pushState({ shardlume: true }, '');
  });

  // Full screen on request: the F key, or the page's own call.
  Module.shardlumeFullscreen = function () {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
  };
  window.addEventListener('keydown', function (event) {
    if (event.key === 'f' || event.key === 'F11') { Module.shardlumeFullscreen(); event.preventDefault(); }
  });
})();
