function get__count(c){var i=-2;for(v in c)i++;return i}
// The line above is loaded as it stands: count() calls it and relies on its "-2" for the
// two enumerable methods added to Object.prototype at the end of this file. It runs
// outside strict mode and counts into an undeclared global "v" on purpose.
//
// The rest supplies JSON.stringify and JSON.parse to an engine that has no JSON of its
// own. Every definition is guarded, so an engine's own JSON, toJSON methods and the two
// Object.prototype methods are kept when they are already there.
//
// Whole-line comments are stripped when this file is embedded; keep this file ASCII and
// write characters outside ASCII as \u escapes.
var JSON;
if (!JSON) {
  JSON = {};
}
(function () {
  'use strict';

  var hasOwn = Object.prototype.hasOwnProperty;
  var classOf = Object.prototype.toString;

  function twoDigits(n) {
    return n < 10 ? '0' + n : String(n);
  }

  if (typeof Date.prototype.toJSON !== 'function') {
    Date.prototype.toJSON = function () {
      if (!isFinite(this.valueOf())) {
        return null;
      }
      return this.getUTCFullYear() + '-' + twoDigits(this.getUTCMonth() + 1) + '-' +
        twoDigits(this.getUTCDate()) + 'T' + twoDigits(this.getUTCHours()) + ':' +
        twoDigits(this.getUTCMinutes()) + ':' + twoDigits(this.getUTCSeconds()) + 'Z';
    };
    var primitiveValue = function () {
      return this.valueOf();
    };
    String.prototype.toJSON = primitiveValue;
    Number.prototype.toJSON = primitiveValue;
    Boolean.prototype.toJSON = primitiveValue;
  }

  // \uXXXX with four lower-case hexadecimal digits.
  function unicodeEscape(ch) {
    var hex = ch.charCodeAt(0).toString(16);
    while (hex.length < 4) {
      hex = '0' + hex;
    }
    return '\\u' + hex;
  }

  // Characters a JSON text must not carry raw: the C0 and C1 controls, DEL, the
  // quote and backslash, and the invisible format and separator characters (the
  // line and paragraph separators among them) that older parsers mangle.
  var mustEscape = /[\\"\u0000-\u001f\u007f-\u009f\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
  var shortForm = {
    '\b': '\\b', '\t': '\\t', '\n': '\\n', '\f': '\\f', '\r': '\\r', '"': '\\"', '\\': '\\\\'
  };

  function quoteString(text) {
    return '"' + text.replace(mustEscape, function (ch) {
      return hasOwn.call(shortForm, ch) ? shortForm[ch] : unicodeEscape(ch);
    }) + '"';
  }

  function writeList(open, close, items, gap, outer, inner) {
    if (items.length === 0) {
      return open + close;
    }
    if (gap) {
      return open + '\n' + inner + items.join(',\n' + inner) + '\n' + outer + close;
    }
    return open + items.join(',') + close;
  }

  // The JSON text of holder[key], or undefined when the value writes nothing.
  function writeValue(holder, key, replacer, gap, outer) {
    var value = holder[key];
    if (value && typeof value === 'object' && typeof value.toJSON === 'function') {
      value = value.toJSON(key);
    }
    if (typeof replacer === 'function') {
      value = replacer.call(holder, key, value);
    }
    var kind = typeof value;
    if (kind === 'string') {
      return quoteString(value);
    }
    if (kind === 'number') {
      return isFinite(value) ? String(value) : 'null';
    }
    if (kind === 'boolean') {
      return String(value);
    }
    if (kind !== 'object') {
      return undefined;
    }
    if (value === null) {
      return 'null';
    }
    var inner = outer + gap;
    var items = [];
    var i, name, written;
    if (classOf.call(value) === '[object Array]') {
      for (i = 0; i < value.length; i += 1) {
        written = writeValue(value, i, replacer, gap, inner);
        items.push(written === undefined ? 'null' : written);
      }
      return writeList('[', ']', items, gap, outer, inner);
    }
    var colon = gap ? ': ' : ':';
    if (replacer && typeof replacer === 'object') {
      for (i = 0; i < replacer.length; i += 1) {
        name = replacer[i];
        if (typeof name === 'string') {
          written = writeValue(value, name, replacer, gap, inner);
          if (written !== undefined) {
            items.push(quoteString(name) + colon + written);
          }
        }
      }
    } else {
      for (name in value) {
        if (hasOwn.call(value, name)) {
          written = writeValue(value, name, replacer, gap, inner);
          if (written !== undefined) {
            items.push(quoteString(name) + colon + written);
          }
        }
      }
    }
    return writeList('{', '}', items, gap, outer, inner);
  }

  if (typeof JSON.stringify !== 'function') {
    JSON.stringify = function (value, replacer, space) {
      var gap = '';
      var i;
      if (typeof space === 'number') {
        for (i = 0; i < space; i += 1) {
          gap += ' ';
        }
      } else if (typeof space === 'string') {
        gap = space;
      }
      if (replacer && typeof replacer !== 'function' &&
          (typeof replacer !== 'object' || typeof replacer.length !== 'number')) {
        throw new Error('JSON.stringify');
      }
      return writeValue({'': value}, '', replacer, gap, '');
    };
  }

  // Characters that are escaped before a text is checked and evaluated: a raw line or
  // paragraph separator would end a string literal in the evaluator.
  var escapeBeforeParse = /[\u0000\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
  // The check reduces a text to its structure: escapes become "@", then strings,
  // literals and numbers become "]", then every run of opening brackets at the start or
  // after ":" or "," is dropped with that separator. What is left of a JSON text is
  // only "]", ",", ":", "{", "}" and white space; anything else (a quote of another
  // kind, a parenthesis, a name, an operator) refuses the text before it is evaluated.
  var escapeSequence = /\\(?:["\\\/bfnrt]|u[0-9a-fA-F]{4})/g;
  var simpleToken = /"[^"\\\n\r]*"|true|false|null|-?\d+(?:\.\d*)?(?:[eE][+\-]?\d+)?/g;
  var openingRun = /(?:^|:|,)(?:\s*\[)+/g;
  var structureOnly = /^[\],:{}\s]*$/;

  function revive(holder, key, reviver) {
    var value = holder[key];
    var name, revived;
    if (value && typeof value === 'object') {
      for (name in value) {
        if (hasOwn.call(value, name)) {
          revived = revive(value, name, reviver);
          if (revived === undefined) {
            delete value[name];
          } else {
            value[name] = revived;
          }
        }
      }
    }
    return reviver.call(holder, key, value);
  }

  if (typeof JSON.parse !== 'function') {
    JSON.parse = function (text, reviver) {
      text = String(text).replace(escapeBeforeParse, unicodeEscape);
      var structure = text.replace(escapeSequence, '@').replace(simpleToken, ']').replace(openingRun, '');
      if (!structureOnly.test(structure)) {
        throw new SyntaxError('JSON.parse');
      }
      var result = eval('(' + text + ')');
      return typeof reviver === 'function' ? revive({'': result}, '', reviver) : result;
    };
  }

  // Plain assignments, so both names are enumerable on every object: get__count and the
  // member-name listing allow for them.
  if (typeof Object.prototype.toJSONString !== 'function') {
    Object.prototype.toJSONString = function (filter) {
      return JSON.stringify(this, filter);
    };
    Object.prototype.parseJSON = function (filter) {
      return JSON.parse(this, filter);
    };
  }
}());
