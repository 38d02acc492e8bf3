## options = optimoptions (solver, name, value, ...)
##
## Options for the small fmincon of this folder, as a structure.  solver must
## be 'fmincon'.  The names accepted (in any letter case) are Algorithm, TolFun,
## TolX, TolCon, MaxFunEvals and MaxIter; fields that are not given keep their
## defaults.  Algorithm is recorded only: this fmincon always works by a
## feasibility phase followed by sqp.

function options = optimoptions (solver, varargin)

  if (nargin < 1 || ! ischar (solver) || ! strcmpi (solver, "fmincon"))
    error ("optimoptions: the solver must be 'fmincon'");
  endif
  if (mod (numel (varargin), 2) != 0)
    error ("optimoptions: options come as name, value pairs");
  endif

  options = struct ("Algorithm", "interior-point", "TolFun", 1e-6, "TolX", 1e-10,
                    "TolCon", 1e-6, "MaxFunEvals", 3000, "MaxIter", 400);
  names = fieldnames (options);

  for k = 1:2:numel (varargin)
    name = varargin{k};
    value = varargin{k+1};
    if (! ischar (name))
      error ("optimoptions: option names must be texts");
    endif
    hit = find (strcmpi (name, names));
    if (isempty (hit))
      error ("optimoptions: unknown option '%s'", name);
    endif
    field = names{hit};
    if (strcmp (field, "Algorithm"))
      if (! ischar (value))
        error ("optimoptions: Algorithm must be a text");
      endif
    elseif (! (isnumeric (value) && isscalar (value) && isreal (value) && value > 0))
      error ("optimoptions: %s must be a positive number", field);
    endif
    options.(field) = value;
  endfor

endfunction
