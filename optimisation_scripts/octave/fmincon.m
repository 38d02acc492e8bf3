## x = fmincon (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options)
## [x, fval, exitflag, output] = fmincon (...)
##
## Minimises fun from x0 subject to c(x) <= 0 and ceq(x) == 0, where
## [c, ceq] = nonlcon (x).  fun and nonlcon are function names or handles; lb
## and ub may bound the variables; the linear constraints A, b, Aeq, beq must
## be empty.  options comes from optimoptions (TolFun, MaxIter and TolCon are
## used).
##
## The work runs in two phases.  First, when the start violates a constraint,
## a feasible point is sought by least squares on the violations (fsolve), from
## the start moved by a small fixed pattern: starts that place several points
## at one position give pair constraints no gradient at all.  When none is
## found the call ends there.  Then sqp minimises from the feasible point.  x
## has the shape of x0.
##
## exitflag: 1 converged; 2 stopped on a small step, at a feasible point; 0
## stopped otherwise (iteration limit, failed update), at a feasible point; -2
## no feasible point found (x then violates a constraint by more than TolCon).

function [x, fval, exitflag, output] = fmincon (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options)

  if (nargin < 9)
    error ("fmincon: call as fmincon (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon [, options])");
  endif
  if (nargin < 10)
    options = optimoptions ("fmincon");
  endif
  if (! (isempty (A) && isempty (b) && isempty (Aeq) && isempty (beq)))
    error ("fmincon: linear constraints are not supported here");
  endif
  if (ischar (fun))
    fun = str2func (fun);
  endif
  if (ischar (nonlcon))
    nonlcon = str2func (nonlcon);
  endif

  shape = size (x0);
  n = numel (x0);
  lb = lb(:);
  ub = ub(:);
  low = -Inf (n, 1);
  high = Inf (n, 1);
  if (! isempty (lb))
    low = lb;
  endif
  if (! isempty (ub))
    high = ub;
  endif
  clamp = @(v) min (max (v, low), high);
  tolcon = options.TolCon;

  objective = @(v) fun (reshape (v, shape));
  inequalities = @(v) inequality_part (nonlcon, v, shape);
  equalities = @(v) equality_part (nonlcon, v, shape);
  violation = @(v) max ([0; inequalities(v); abs(equalities(v))]);

  x = clamp (x0(:));
  evaluations = 0;

  ## Phase 1: a feasible point.
  if (violation (x) > tolcon)
    ## A fixed pattern in (-0.5, 0.5), different for every variable, so that
    ## points that start together move apart.
    pattern = mod ((1:n)' * 0.6180339887498949, 1) - 0.5;
    start = clamp (x + pattern);
    residual = @(v) [max(inequalities(v) + tolcon / 2, 0); equalities(v)];
    settings = optimset ("TolFun", tolcon * 1e-3, "TolX", 1e-12,
                         "MaxIter", options.MaxIter);
    try
      [found, ~, ~, fsolve_out] = fsolve (residual, start, settings);
      evaluations += fsolve_out.funcCount;
      found = clamp (found);
      if (violation (found) <= violation (x))
        x = found;
      endif
    catch
      ## A failed search leaves the start as it was.
    end_try_catch
  endif
  if (violation (x) > tolcon)
    ## No feasible point from this start: sqp would only wander.
    fval = objective (x);
    x = reshape (x, shape);
    exitflag = -2;
    output = struct ("iterations", 0, "funcCount", evaluations,
                     "constrviolation", violation (x(:)));
    return;
  endif
  feasible_start = x;

  ## Phase 2: the minimum under the constraints, from the feasible point.
  tol = max (options.TolFun, sqrt (eps));
  if (isempty (equalities (x)))
    g = [];
  else
    g = equalities;
  endif
  try
    [y, ~, info, iterations, nf] = sqp (x, objective, g, @(v) -inequalities (v),
                                        lb, ub, options.MaxIter, tol);
    evaluations += nf;
  catch
    ## sqp gives up on some starts (e.g. a degenerate quadratic subproblem).
    y = x;
    info = 0;
    iterations = 0;
  end_try_catch
  if (any (! isfinite (y)))
    y = x;
    info = 0;
  endif

  if (violation (y) <= tolcon)
    x = y;
    switch (info)
      case 101
        exitflag = 1;
      case 104
        exitflag = 2;
      otherwise
        exitflag = 0;
    endswitch
  else
    ## sqp left the feasible region: hand back the feasible point, not converged.
    x = feasible_start;
    exitflag = 0;
  endif

  fval = objective (x);
  x = reshape (x, shape);
  output = struct ("iterations", iterations, "funcCount", evaluations,
                   "constrviolation", violation (x(:)));

endfunction

function c = inequality_part (nonlcon, v, shape)
  [c, ~] = nonlcon (reshape (v, shape));
  c = c(:);
endfunction

function ceq = equality_part (nonlcon, v, shape)
  [~, ceq] = nonlcon (reshape (v, shape));
  ceq = ceq(:);
endfunction
