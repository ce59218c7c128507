// The page's side of the platform layer, run before the program starts (emscripten's pre-js).
//
// The data folder (the settings store) lives in IndexedDB: it is mounted and read before main
// runs, and written back by Module.pageSaveData, which the store calls after every write that
// reached its file. A write that comes while one is on its way is written by the next one.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = '/data';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  ENV.RACE_DATA_DIR = dir;
  addRunDependency('page-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('race: the saved data cannot be read (' + err + '); this run starts afresh');
    removeRunDependency('page-data');
  });
});

Module.pageSaving = false;
Module.pageSaveAgain = false;
Module.pageSaves = 0;
Module.pageSaveData = function () {
  if (Module.pageSaving) {
    Module.pageSaveAgain = true;
    return;
  }
  Module.pageSaving = true;
  FS.syncfs(false, function (err) {
    Module.pageSaving = false;
    if (err) console.warn('race: the progress could not be saved in the browser (' + err + ')');
    else Module.pageSaves++;
    if (Module.pageSaveAgain) {
      Module.pageSaveAgain = false;
      Module.pageSaveData();
    }
  });
};

// A page closed while a save is on its way would lose it: the browser asks first.
window.addEventListener('beforeunload', function (event) {
  if (!Module.pageSaving) return;
  event.preventDefault();
  event.returnValue = '';
});
