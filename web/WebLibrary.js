// Runtime helpers SDL's page code calls by name; naming them as dependencies keeps them in.
mergeInto(LibraryManager.library, {
  WebKeepRuntimeHelpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  WebKeepRuntimeHelpers: function() {},
});
